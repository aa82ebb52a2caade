#pragma once
// Qt's own messages (warnings of its plugins, of signal connections, ...) on the tool's console as well
// as on standard error, so that a fault on a machine started without a terminal is seen.

// Installs the handler for the whole process; any thread may then emit messages. A console line is
// "Qt: " and the message as QT_MESSAGE_PATTERN formats it.
void install_qt_message_relay();
