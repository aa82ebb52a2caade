// One record handled by the output page in the GUI thread, offscreen at 1450 x 900: both panels
// refreshed and the full 3601-point graph replaced and drawn. Prints the median and the 90th
// percentile of two figures: the record followed by the event loop's own repaint of what changed, and
// the record followed by a repaint of the whole page.
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "pages/output/OutputNumerical.h"
#include "ui/SharedFont.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int warmRecords = 3601;
constexpr int timedRecords = 400;

Records recordAt(int n)
{
    // Values that change every second, as a live gas stream does, so every label really changes.
    const double wobble = (n % 97) * 0.0137;
    RecordBuilder data;
    for (const QString &key : Defines::outputValues)
        data.add(key, key == QLatin1String("Pressure") ? 101325.0 + n : 38.0 + wobble);
    RecordBuilder param;
    for (const QString &key : Defines::outputParams) {
        param.add(key, key == QLatin1String("VeldrinOnxTime") ? RecordValue(QString::number(n))
                                                              : RecordValue(QStringLiteral("0001234")));
        if (key == QLatin1String("CorrelativeModel"))
            param.add(QStringLiteral("Unit"), qint64(1));
    }
    Records records;
    records.DataDict = data.build();
    records.ParamDict = param.build();
    return records;
}

void report(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s median_ms %.3f p90_ms %.3f\n", name, ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
}

std::vector<double> timeRecords(OutputNumerical &page, int &n, const std::function<void()> &afterRecord)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < timedRecords; ++i, ++n) {
        const Records records = recordAt(n);
        timer.start();
        page.updateGraph(records);
        afterRecord();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    install_font_fallbacks();
    Language &langua = Language::instance();
    Client client(langua);
    ConnectionFrame frame(client);
    OutputNumerical page(client, frame);
    page.resize(1450, 900);
    page.show();
    QApplication::processEvents();

    int n = 0;
    for (; n < warmRecords; ++n)
        page.updateGraph(recordAt(n));
    QApplication::processEvents();

    report("record_and_event_loop_repaint", timeRecords(page, n, [] { QApplication::processEvents(); }));
    report("record_and_full_page_repaint", timeRecords(page, n, [&page] { page.repaint(); }));
    return 0;
}
