/*
 * Polls the enumerator on the worker thread and compares the sorted port texts with the last list
 * seen, so a mere reordering by the enumerator is not a change. On a change, it posts the list in
 * enumeration order to the owner's thread for COM_signal.
 */
#include "COMPortThread.h"

COMPortThread::COMPortThread(const SerialPortEnumerator &portEnumerator, std::chrono::milliseconds scanPeriod,
                             QObject *parent)
    : QObject(parent), enumerator(portEnumerator), period(scanPeriod),
      ports_text(sortedTexts(portEnumerator.ports()))
{
    qRegisterMetaType<SerialPortList>("SerialPortList");
}

COMPortThread::~COMPortThread()
{
    stop();
}

void COMPortThread::start()
{
    if (worker.isRunning())
        return;
    worker.start(
        period, [this] { return worker.sleepFor(period); }, [this] { scan(); });
}

void COMPortThread::stop()
{
    worker.stop();
}

QStringList COMPortThread::sortedTexts(const SerialPortList &ports)
{
    QStringList texts;
    for (const SerialPortEntry &port : ports)
        texts.append(port.text());
    texts.sort();
    return texts;
}

void COMPortThread::scan()
{
    const SerialPortList ports = enumerator.ports();
    QStringList texts = sortedTexts(ports);
    if (texts == ports_text)
        return;
    ports_text = std::move(texts);
    // `ports` is captured by value, so the owner receives this scan's list.
    toOwner.post([this, ports] { emit COM_signal(ports); });
}
