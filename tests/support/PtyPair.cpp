/*
 * start removes stale links, launches socat joining two ptys linked into the temporary folder, and
 * polls until both links exist; stop terminates socat and kills it if it lingers.
 */
#include "PtyPair.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

PtyPair::PtyPair() = default;

PtyPair::~PtyPair()
{
    stop();
}

bool PtyPair::start()
{
    QFile::remove(serverSide()); // links left by an earlier socat would look ready at once
    QFile::remove(clientSide());
    socat.start("socat", {"pty,raw,echo=0,link=" + serverSide(), "pty,raw,echo=0,link=" + clientSide()});
    if (!socat.waitForStarted(3000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The links appear only once socat has made the ptys, after the process has started; they are
    // polled every 10 ms for up to 3 s.
    while (!(QFileInfo::exists(serverSide()) && QFileInfo::exists(clientSide()))) {
        if (timer.elapsed() > 3000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

void PtyPair::stop()
{
    if (socat.state() == QProcess::NotRunning)
        return;
    socat.terminate();
    // kill is used only when terminate is not honoured within 3 s.
    if (!socat.waitForFinished(3000)) {
        socat.kill();
        socat.waitForFinished(3000);
    }
}
