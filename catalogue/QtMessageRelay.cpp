#include "QtMessageRelay.h"

#include "custom_print.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {

void relay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = QStringLiteral("Qt: ") + qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // A message raised by the console's own writer stays on standard error: this thread holds the
    // console's output lock.
    if (!stdout_writer_running())
        custom_print(text);
}

} // namespace

void install_qt_message_relay()
{
    qInstallMessageHandler(relay);
}
