#include "COMPortThread.h"

COMPortThread::COMPortThread(const SerialPortEnumerator &enumerator, std::chrono::milliseconds period,
                             QObject *parent)
    : QObject(parent), enumerator(enumerator), period(period), ports_text(sortedTexts(enumerator.ports()))
{
    qRegisterMetaType<SerialPortList>("SerialPortList");
}

COMPortThread::~COMPortThread()
{
    stop();
}

void COMPortThread::start()
{
    if (running.load())
        return;
    if (worker.joinable())
        worker.join();
    running = true;
    worker = std::thread(&COMPortThread::run, this);
}

void COMPortThread::stop()
{
    {
        std::lock_guard<std::mutex> hold(waitLock);
        running = false;
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

QStringList COMPortThread::sortedTexts(const SerialPortList &ports)
{
    QStringList texts;
    for (const SerialPortEntry &port : ports)
        texts.append(port.text());
    texts.sort();
    return texts;
}

bool COMPortThread::waitPeriod()
{
    std::unique_lock<std::mutex> hold(waitLock);
    return !wake.wait_for(hold, period, [this] { return !running.load(); });
}

void COMPortThread::run()
{
    while (waitPeriod()) {
        const SerialPortList ports = enumerator.ports();
        QStringList texts = sortedTexts(ports);
        if (texts != ports_text) {
            ports_text = std::move(texts);
            emit COM_signal(ports);
        }
    }
}
