/*
 * Runs a local event loop that a single-shot timer quits once the span has passed.
 */
#include "LoginWait.h"

#include <QEventLoop>
#include <QTimer>

void wait_keeping_paint(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
