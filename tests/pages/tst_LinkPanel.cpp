// The link diagnostics panel and the traffic monitor's window: the counters as shown and their reset,
// the monitor recording only while its window is shown and not paused, and the view and file of it.
#include "catalogue/Language.h"
#include "device/TrafficMonitor.h"
#include "pages/diagnostics/LinkPanel.h"
#include "pages/diagnostics/TrafficWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using Failure = LinkDiagnostics::Failure;
using Micros = std::chrono::microseconds;

// Each test builds its own LinkDiagnostics and TrafficMonitor, so counts and frames never carry
// over between tests.
class tst_LinkPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance().current_language = 1; }

    void panelShowsTheCountsAndResets()
    {
        Language &langua = Language::instance();
        LinkDiagnostics d;
        TrafficMonitor m;
        LinkPanel panel(d, m);
        d.answered(Micros(2000));
        d.exception(2, Micros(4000), "Illegal data address");
        d.exception(2, Micros(4000), "Illegal data address");
        d.failed(Failure::Timeout, "Connection timed out");
        d.polled(true);
        d.polled(false);
        // The panel is never shown here, so refresh() is called by hand to read the counts.
        panel.refresh();
        // Four requests: one answer, two exceptions and one timeout. The two poll calls are
        // counted apart from these, one true and one false, which shows as "1 / 1".
        QCOMPARE(panel.value("LinkRequests"), QString("4"));
        QCOMPARE(panel.value("LinkAnswers"), QString("1"));
        QCOMPARE(panel.value("LinkExceptions"), QString("2 (2×2)"));
        QCOMPARE(panel.value("LinkTimeouts"), QString("1"));
        QCOMPARE(panel.value("LinkCrc"), QString("0"));
        QCOMPARE(panel.value("LinkRoundTrip"), QString("4 ms / 4 ms"));
        QCOMPARE(panel.value("LinkPolls"), QString("1 / 1"));
        const QString last = panel.value("LinkLastError");
        QVERIFY2(last.contains(langua.translate("LinkTimeouts") + ": Connection timed out"),
                 qPrintable(last));

        // The reset button clears the diagnostics object itself, not just the shown text. The
        // panel then shows the empty state at once: dashes for the round trip and the translated
        // LinkNone as the last error.
        panel.resetButton->click();
        QCOMPARE(panel.value("LinkRequests"), QString("0"));
        QCOMPARE(panel.value("LinkRoundTrip"), QString("– / –"));
        QCOMPARE(panel.value("LinkLastError"), langua.translate("LinkNone"));
        QCOMPARE(d.counts().requests, std::uint64_t{0});
    }

    void panelRefreshesOnlyWhileShown()
    {
        LinkDiagnostics d;
        TrafficMonitor m;
        LinkPanel panel(d, m);
        d.answered(Micros(1000));
        // Waits 100 ms longer than one refresh period, so a timed refresh would already have run
        // if the panel were visible.
        QTest::qWait(LinkPanel::RefreshMs + 100);
        QCOMPARE(panel.value("LinkRequests"), QString("0")); // hidden: not read
        panel.show();
        // Showing the panel reads the counts at once, without waiting for the timer.
        QCOMPARE(panel.value("LinkRequests"), QString("1"));
        d.answered(Micros(1000));
        // QTRY_COMPARE keeps polling until the periodic refresh picks up the second answer or the
        // macro's timeout runs out.
        QTRY_COMPARE(panel.value("LinkRequests"), QString("2"));
    }

    void windowRecordsWhileShownAndRunning()
    {
        Language &langua = Language::instance();
        TrafficMonitor m;
        TrafficWindow w(m);
        // A monitor whose window is not shown does not record; show() and hide() switch recording
        // on and off.
        QVERIFY(!m.recording());
        w.show();
        QVERIFY(m.recording());
        const std::uint8_t request[] = {0x12, 0x04, 0x00, 0x00, 0x00, 0x64, 0xF2, 0x9D};
        m.record(TrafficMonitor::Direction::Sent, request, sizeof request);
        // fetch() pulls the recorded frames into the view, and the one sent frame must appear
        // exactly as the monitor's own line for it.
        w.fetch();
        QCOMPARE(w.view->toPlainText(), TrafficMonitor::line(m.framesAfter(0).front()));

        w.pauseButton->click();
        QVERIFY(!m.recording());
        // While paused, the button offers TrafficResume, and a second click resumes recording.
        QCOMPARE(w.pauseButton->text(), langua.translate("TrafficResume"));
        w.pauseButton->click();
        QVERIFY(m.recording());
        w.hide();
        QVERIFY(!m.recording());

        QTemporaryDir dir;
        const QString path = dir.filePath("traffic.txt");
        // Saving still works after the window is hidden and recording has stopped, and the frames
        // already taken are written out.
        QVERIFY(w.saveTo(path));
        QCOMPARE(w.message->text(), langua.translate("InfoTrafficSaved").arg(QDir::toNativeSeparators(path)));
        QVERIFY(QFileInfo(path).size() > 0);
        // Saving to a path inside a folder that does not exist must fail. The message then starts
        // with the ErrTrafficSave text up to its %1 placeholder, because the rest of the message
        // holds the path.
        QVERIFY(!w.saveTo(dir.filePath("missing/traffic.txt")));
        QVERIFY(w.message->text().startsWith(langua.translate("ErrTrafficSave").section("%1", 0, 0)));
    }
};

QTEST_MAIN(tst_LinkPanel)
#include "tst_LinkPanel.moc"
