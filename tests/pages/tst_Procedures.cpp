// The four zero and span procedures against onx-sim: a refused check list sends nothing and shows its
// message for the wait, a good start sends the procedure's command inside unlock and relock, and the
// button then shows the device's verdict, success or failure, from the polled flag.
#include "SimWrites.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/Client.h"
#include "device/DataDownloader.h"
#include "pages/validation/CH4_span.h"
#include "pages/validation/CH4_zero.h"
#include "pages/validation/CO2_span.h"
#include "pages/validation/CO2_zero.h"
#include "registers/RegisterMap.h"
#include "tests/support/SimProcess.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Outlasts a sensor run and the poll that brings its verdict by 200 ms.
constexpr auto wait = 300ms;
// A refusal races nothing: its message is read before the event loop runs again.
constexpr auto refusalWait = 50ms;
// Style the start button wears while it shows a failed verdict; a later refused start brings the
// verdict back in the active style instead.
const QString failureStyle = QStringLiteral("color: black; background-color: #C82208");

QString text(const QString &key)
{
    return Language::instance().translate(key);
}

// A simulator whose sensors finish a zero or span within 0.05 s, a logged-in client on it and a poll
// twenty times a second.
struct DeviceRig
{
    // Port 0 lets the simulator pick a free port, which is read back through sim->port(). If the
    // simulator never becomes ready the client stays unconnected and ready() is false, which every
    // test checks first. The password words are stored before connect_tcp is called.
    explicit DeviceRig(const QStringList &simArgs = {})
    {
        // With 0.05 s sensor runs and a 50 ms poll, a run and the poll that reports it take about
        // 100 ms, which wait exceeds by 200 ms.
        sim = std::make_unique<SimProcess>(
            QStringList{"--tcp", "127.0.0.1:0", "--calibration-seconds", "0.05"} + simArgs);
        if (!sim->waitReady())
            return;
        const Reg::PasswordWords level = Reg::passwordWords(QStringLiteral("LEVEL5"));
        client.level_password_words.set(ModbusLink::Words(level.begin(), level.end()));
        client.spanWait = 20ms;
        client.connect_tcp(QStringLiteral("127.0.0.1"), QString::number(sim->port()));
        poller.start();
    }
    bool ready() const { return client.connected; }

    // Declared before poller, which is built on it. Members are constructed in declaration order
    // and destroyed in reverse, so the poller is destroyed before the client it uses.
    Client client{Language::instance()};
    std::unique_ptr<SimProcess> sim;
    DataDownloader poller{client, DataDownloader::Schedule{50ms, 1000, false}};
};

// Any name other than the first three gives CH4_span, so a misspelt name in a test row builds a
// CH4 span.
std::unique_ptr<CalibrationProcedure> create(const QString &name, Client &client,
                                             std::chrono::milliseconds buttonWait)
{
    if (name == "CO2_zero")
        return std::make_unique<CO2_zero>(client, buttonWait);
    if (name == "CO2_span")
        return std::make_unique<CO2_span>(client, buttonWait);
    if (name == "CH4_zero")
        return std::make_unique<CH4_zero>(client, buttonWait);
    return std::make_unique<CH4_span>(client, buttonWait);
}

void tickAll(CalibrationProcedure &procedure)
{
    for (QCheckBox *box : procedure.groups->checkBoxes)
        box->setChecked(true);
}

// A procedure with every box ticked and, for a span, the given mole-percent text.
std::unique_ptr<CalibrationProcedure> make(const QString &name, Client &client, const QString &molePercent,
                                           std::chrono::milliseconds buttonWait = wait)
{
    auto widget = create(name, client, buttonWait);
    tickAll(*widget);
    // Only the span procedures have a mole-percent field; for zeros it is null and the text is
    // ignored.
    if (widget->molePercentField)
        widget->molePercentField->setText(molePercent);
    return widget;
}

} // namespace

class tst_Procedures : public QObject
{
    Q_OBJECT

private slots:
    void init() { Language::instance().current_language = 1; }

    void molePercentAcceptsOnlyPositiveDecimals_data();
    void molePercentAcceptsOnlyPositiveDecimals();
    void refusedStartSendsNothing_data();
    void refusedStartSendsNothing();
    void goodStartSendsTheCommandAndShowsTheVerdict();
    void failedCalibrationShowsTheFailureUntilTheNextStart();
    void layoutFollowsTheTable();
};

void tst_Procedures::molePercentAcceptsOnlyPositiveDecimals_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("expected"); // 0: refused
    // A decimal comma and a decimal point are both accepted and surrounding spaces are trimmed.
    // Zero, negatives, letters, inf and nan are refused.
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("negative") << "-2.5" << 0.0;
    QTest::newRow("infinite") << "inf" << 0.0;
    QTest::newRow("not a number") << "nan" << 0.0;
    QTest::newRow("decimal comma") << "2,5" << 2.5;
    QTest::newRow("decimal point") << "2.5" << 2.5;
    QTest::newRow("spaces around") << " 12.7 " << 12.7;
    QTest::newRow("large") << "150" << 150.0;
}

void tst_Procedures::molePercentAcceptsOnlyPositiveDecimals()
{
    QFETCH(QString, input);
    QFETCH(double, expected);
    // value_or(-1) makes a refused input fail the comparison with a readable -1 instead of
    // throwing.
    const std::optional<double> value = CalibrationProcedure::molePercent(input);
    if (expected == 0.0)
        QVERIFY(!value);
    else
        QCOMPARE(value.value_or(-1), expected);
}

void tst_Procedures::refusedStartSendsNothing_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("molePercent");
    QTest::addColumn<int>("unticked"); // check box left unticked, -1: none
    QTest::addColumn<QString>("message");
    // Span rows with a bad mole percent show the concentration message. Rows with a box unticked
    // show CheckListNotCompleted, whatever the field holds.
    const QString concentration = text("ErrSpanMolePercent");
    QTest::newRow("CO2 span at 0") << "CO2_span"
                                   << "0" << -1 << concentration;
    QTest::newRow("CO2 span empty") << "CO2_span"
                                    << "" << -1 << concentration;
    QTest::newRow("CH4 span letters") << "CH4_span"
                                      << "abc" << -1 << concentration;
    QTest::newRow("CH4 span negative") << "CH4_span"
                                       << "-2.5" << -1 << concentration;
    QTest::newRow("CO2 span without a tick") << "CO2_span"
                                             << "2.5" << 2 << text("CheckListNotCompleted");
    QTest::newRow("CO2 zero without its medium") << "CO2_zero"
                                                 << "" << 0 << text("CheckListNotCompleted");
    QTest::newRow("CH4 zero without a tick") << "CH4_zero"
                                             << "" << 3 << text("CheckListNotCompleted");
}

void tst_Procedures::refusedStartSendsNothing()
{
    QFETCH(QString, procedure);
    QFETCH(QString, molePercent);
    QFETCH(int, unticked);
    QFETCH(QString, message);
    DeviceRig rig;
    QVERIFY(rig.ready());
    // refusalWait keeps the refusal message up for only 50 ms, well inside QTRY's default timeout.
    auto widget = make(procedure, rig.client, molePercent, refusalWait);
    if (unticked >= 0)
        widget->groups->checkBoxes.at(unticked)->setChecked(false);
    const QString startText = widget->startButton->text();

    // A refusal shows its message on the disabled button in the inactive style, then after the
    // wait restores the start text and the active style. The empty write log shows nothing reached
    // the device.
    widget->startButton->click();
    QCOMPARE(widget->startButton->text(), message);
    QVERIFY(!widget->startButton->isEnabled());
    QCOMPARE(widget->startButton->styleSheet(), Defines::inactiveButtonStyle);
    QTRY_VERIFY(widget->startButton->isEnabled());
    QCOMPARE(widget->startButton->text(), startText);
    QCOMPARE(widget->startButton->styleSheet(), Defines::activeButtonStyle);
    QCOMPARE(rig.sim->writeLog(), QStringList());
}

// The four procedures, each on a simulator of its own, started one after the other so that their verdict
// waits overlap; each failure names its procedure.
void tst_Procedures::goodStartSendsTheCommandAndShowsTheVerdict()
{
    using SimWrites::line;
    // Members are destroyed in reverse order, so each spy goes before the widget it watches and
    // each widget before its rig.
    struct Case
    {
        QString procedure;
        QStringList payload;
        QString verdict;
        std::unique_ptr<DeviceRig> rig;
        std::unique_ptr<CalibrationProcedure> widget;
        std::unique_ptr<QSignalSpy> verdicts;
    };
    const QString molePercent = line(52, {0x4020, 0x0000}); // 2.5 as a real, high half first
    // Zeros expect only the command line, while spans expect the mole-percent line twice before
    // it. SimWrites::bracketed wraps each list before the comparison.
    Case cases[] = {{"CO2_zero", {line(41, {28001})}, "ZeroedCO2", {}, {}, {}},
                    {"CO2_span", {molePercent, molePercent, line(41, {28002})}, "SpannedCO2", {}, {}, {}},
                    {"CH4_zero", {line(41, {28003})}, "ZeroedCH4", {}, {}, {}},
                    {"CH4_span", {molePercent, molePercent, line(41, {28004})}, "SpannedCH4", {}, {}, {}}};
    // Every rig, widget and spy exists before the first click. All four verdict waits therefore
    // overlap, and no verdict can be emitted before its spy is attached.
    for (Case &c : cases) {
        c.rig = std::make_unique<DeviceRig>();
        QVERIFY2(c.rig->ready(), qPrintable(c.procedure));
        c.widget = make(c.procedure, c.rig->client, QStringLiteral("2.5"));
        c.verdicts = std::make_unique<QSignalSpy>(c.widget.get(), &CalibrationProcedure::verdictShown);
    }
    for (Case &c : cases) {
        QPushButton *button = c.widget->startButton;
        button->click();
        // The write log is read right after click() with no turn of the event loop, so the
        // procedure's writes are complete when the click returns.
        QVERIFY2(c.rig->sim->writeLog() == SimWrites::bracketed(c.payload),
                 qPrintable(c.procedure + ": " + c.rig->sim->writeLog().join('|')));
        QVERIFY2(!button->isEnabled(), qPrintable(c.procedure));
        QVERIFY2(button->text() == text(c.widget->row.runningKey),
                 qPrintable(c.procedure + ": " + button->text()));
        QVERIFY2(button->styleSheet() == Defines::inactiveButtonStyle, qPrintable(c.procedure));
    }
    for (Case &c : cases) {
        QPushButton *button = c.widget->startButton;
        QTRY_VERIFY2(button->isEnabled(), qPrintable(c.procedure));
        QVERIFY2(button->text() == text(c.verdict), qPrintable(c.procedure + ": " + button->text()));
        QVERIFY2(button->styleSheet() == Defines::activeButtonStyle, qPrintable(c.procedure));
        QVERIFY2(c.verdicts->count() == 1, qPrintable(c.procedure));
        // The verdict signal carries the procedure's name with the underscore replaced by a space,
        // and true for success, once per start.
        QVERIFY2(c.verdicts->first() == (QVariantList{QString(c.procedure).replace('_', ' '), true}),
                 qPrintable(c.procedure));
    }
}

void tst_Procedures::failedCalibrationShowsTheFailureUntilTheNextStart()
{
    DeviceRig rig({"--calibration-fails"});
    QVERIFY(rig.ready());
    CO2_span widget(rig.client, wait);
    QSignalSpy verdicts(&widget, &CalibrationProcedure::verdictShown);
    tickAll(widget);
    widget.molePercentField->setText(QStringLiteral("2.5"));
    widget.show();
    // Shown and exposed so that the button can take focus, which the failed verdict moves onto it.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    widget.startButton->click();
    QTRY_VERIFY(widget.startButton->isEnabled());
    QCOMPARE(widget.startButton->text(), text("SpanFailed"));
    QCOMPARE(widget.startButton->styleSheet(), failureStyle);
    QVERIFY(widget.startButton->hasFocus());
    QCOMPARE(verdicts.count(), 1);
    QCOMPARE(verdicts.first(), (QVariantList{QString("CO2 span"), false}));

    // A refused start on the verdict shows its message, then the verdict again, now in the active style.
    const int writes = rig.sim->writeLog().size();
    widget.groups->checkBoxes.at(0)->setChecked(false);
    widget.startButton->click();
    QCOMPARE(widget.startButton->text(), text("CheckListNotCompleted"));
    QCOMPARE(widget.startButton->styleSheet(), Defines::inactiveButtonStyle);
    QTRY_VERIFY(widget.startButton->isEnabled());
    QCOMPARE(widget.startButton->text(), text("SpanFailed"));
    QCOMPARE(widget.startButton->styleSheet(), Defines::activeButtonStyle);
    QCOMPARE(rig.sim->writeLog().size(), writes);

    // A language change keeps the verdict, in the new language; a new login clears it.
    Language::instance().current_language = 2;
    // update_text retranslates the verdict the button holds instead of going back to the start
    // text.
    widget.update_text();
    QCOMPARE(widget.startButton->text(), text("SpanFailed"));
    QCOMPARE(widget.frame->title(), text("SPAN_GROUP"));
    widget.forgetVerdict();
    QCOMPARE(widget.startButton->text(), text("StartSpan"));
    QCOMPARE(widget.startButton->styleSheet(), Defines::activeButtonStyle);

    // A verdict still awaited when the login changes never reaches the button.
    widget.groups->checkBoxes.at(0)->setChecked(true);
    widget.startButton->click();
    QCOMPARE(widget.startButton->text(), text("SpanningCO2Sensor"));
    widget.forgetVerdict();
    // wait plus 150 ms is 450 ms, past both the button wait and the roughly 100 ms a run and its
    // poll take. A verdict that was not dropped would have shown by now, yet the spy still counts
    // only the first.
    QTest::qWait(int((wait + 150ms).count()));
    QCOMPARE(widget.startButton->text(), text("StartSpan"));
    QCOMPARE(verdicts.count(), 1);
}

void tst_Procedures::layoutFollowsTheTable()
{
    Client client(Language::instance());
    // Built without a button wait, on a client that never connected, to read only the layout.
    CH4_span span(client);
    QCOMPARE(span.frame->title(), text("SPANCH4_GROUP"));
    QCOMPARE(span.groups->checkListGroup->title(), text("SPANCHECKLIST"));
    QCOMPARE(span.groups->checkBoxes.size(), 3);
    QCOMPARE(span.groups->infoLabels.at(1)->text(), QString());
    // A span starts with 0 in its field, a value molePercent refuses, so starting an untouched
    // span shows ErrSpanMolePercent.
    QCOMPARE(span.molePercentField->text(), QStringLiteral("0"));
    QCOMPARE(span.startButton->text(), text("StartSpanCH4"));

    CH4_zero zero(client);
    QVERIFY(!zero.molePercentField);
    QCOMPARE(zero.groups->checkBoxes.first()->text(), text("CH4ZeroMedium"));
    QCOMPARE(zero.groups->infoGroup->title(), text("ZEROPROCEDUREINFORMATION"));
}

QTEST_MAIN(tst_Procedures)
#include "tst_Procedures.moc"
