#pragma once
// The link of the last granted login, kept in the settings store so that the next run offers it again:
// the IP address and TCP port of a TCP login, the serial port of a serial one. Never a password (those
// are the credential store's). A stored value that the frame would not accept is left out. Main thread.
class ConnectionFrame;
class QSettings;

namespace RememberedLink {

void fill(ConnectionFrame &frame, const QSettings &settings);
// Call after a granted login, with the frame still showing what it used.
void store(const ConnectionFrame &frame, QSettings &settings);

} // namespace RememberedLink
