/*
 * Checks the simulated device model through its register interface: login verdicts, protected
 * writes that must be bracketed by an unlock and a relock, settings read back through input
 * registers, the clock, boost and calibration timers, fault injection, text control commands, RTU
 * frame checking and fleet configuration. Before each test, init() builds a fresh model from a
 * default SimConfig with short boost and calibration times, so no state carries over between
 * tests. Time never passes on its own: every write is stamped t0 and update() is given t0 plus an
 * offset, so timers are checked without waiting. Most writes go through protectedWrite, which
 * unlocks with the level-0 password, writes and relocks.
 */
#include "sim/ControlCommands.h"
#include "sim/DeviceModel.h"
#include "sim/FaultInjector.h"
#include "sim/ResponseFrames.h"

#include <QtTest>
#include <cmath>

using namespace std::chrono_literals;
using Clock = DeviceModel::Clock;
using Words = std::vector<Reg::Word>;

namespace {

// model->write takes a vector of words, so the fixed-size password arrays are copied into one.
Words wordsOf(const Reg::PasswordWords &w)
{
    return Words(w.begin(), w.end());
}

// Same conversion for the two-word holding encoding of a real or an unsigned value.
Words pair(const Reg::HoldingPair &p)
{
    return Words(p.begin(), p.end());
}

} // namespace

class tst_DeviceModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loginVerdicts_data();
    void loginVerdicts();
    void clearingWriteKeepsTheVerdict();
    void protectedWriteNeedsTheBracket();
    void settingsReadBack_data();
    void settingsReadBack();
    void invalidCodesAreNotTaken();
    void clockIsSettableAndRuns();
    void boostLastsItsDuration();
    void zeroAndSpanSetTheirFlagsAfterTheDelay_data();
    void zeroAndSpanSetTheirFlagsAfterTheDelay();
    void failingCalibrationLeavesFlagsClear();
    void validationOutputFillsNormalizedValues();
    void answersAtChangedAddressToo();
    void measurementsFollowUnitSystem();
    void sensorIdPlacementFollowsFirmware();
    void contentFaults();
    void controlCommands_data();
    void controlCommands();
    void faultsRunOut();
    void rtuFramesCheck();
    void fleetMembersAreDistinctDevices();
    void fleetNeedsTcpAndRoomForItsPorts_data();
    void fleetNeedsTcpAndRoomForItsPorts();

private:
    // Password words for a level as set in the current config; protectedWrite uses level 0.
    Words unlockWords(int level = 0) const
    {
        return wordsOf(Reg::passwordWords(config.levelPasswords[level]));
    }
    double inputReal(int reg) const;
    void protectedWrite(int reg, const Words &words);

    // Kept as a member so a test can change it and rebuild the model; the model takes the config
    // at construction.
    SimConfig config;
    // Fixed steady-clock point used as "now" for writes; updates are given offsets from it.
    Clock::time_point t0;
    std::unique_ptr<DeviceModel> model;
};

// Qt Test calls init() before every test function. The 300 s boost and 3 s calibration are the
// values that boostLastsItsDuration and the calibration tests count against.
void tst_DeviceModel::init()
{
    config = SimConfig();
    config.boostSeconds = 300;
    config.calibrationSeconds = 3;
    t0 = Clock::time_point(1000h);
    model = std::make_unique<DeviceModel>(config, t0, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
}

// A real in the input map spans two consecutive registers. The pair is copied out and decoded from
// offset 0.
double tst_DeviceModel::inputReal(int reg) const
{
    const std::array<Reg::Word, 2> w{model->input(reg), model->input(reg + 1)};
    return Reg::inputReal(w.data(), 0);
}

// The relock result is not compared, but the unlock and the write must both be Applied. All three
// steps are stamped t0, so any timer that the write starts begins at t0.
void tst_DeviceModel::protectedWrite(int reg, const Words &words)
{
    QCOMPARE(model->write(Reg::Holding::AccessLock, unlockWords(), t0), DeviceModel::WriteResult::Applied);
    QCOMPARE(model->write(reg, words, t0), DeviceModel::WriteResult::Applied);
    model->write(Reg::Holding::AccessLock, Words(Reg::RelockWords.begin(), Reg::RelockWords.end()), t0);
}

// When both passwords are right the verdict is 100 plus the level. A wrong level password with the
// right GUI password gives 111. A wrong GUI password gives 222 whatever the level password is.
void tst_DeviceModel::loginVerdicts_data()
{
    QTest::addColumn<QString>("gui");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("verdict");
    for (int l = 0; l <= 5; ++l)
        QTest::addRow("level %d", l) << "ONXGUI" << QString("LEVEL%1").arg(l) << 100 + l;
    QTest::newRow("wrong level password") << "ONXGUI"
                                          << "LEVEL9" << 111;
    QTest::newRow("wrong gui password") << "ONXGUX"
                                        << "LEVEL3" << 222;
    QTest::newRow("both wrong") << "nope00"
                                << "nope00" << 222;
}

void tst_DeviceModel::loginVerdicts()
{
    QFETCH(QString, gui);
    QFETCH(QString, level);
    QFETCH(int, verdict);
    // The level password comes first; no verdict until both have arrived.
    model->write(Reg::Holding::LevelPassword, wordsOf(Reg::passwordWords(level)), t0);
    // After only the level password arrives, the result register still reads 0.
    QCOMPARE(int(model->input(Reg::Input::PasswordResult)), 0);
    model->write(Reg::Holding::GuiPassword, wordsOf(Reg::passwordWords(gui)), t0);
    QCOMPARE(int(model->input(Reg::Input::PasswordResult)), verdict);
}

// Logs in at level 2, then sends the clearing words. The password holdings go to zero, yet the
// verdict 102 stays until a new pair of passwords is sent.
void tst_DeviceModel::clearingWriteKeepsTheVerdict()
{
    model->write(Reg::Holding::LevelPassword, unlockWords(2), t0);
    model->write(Reg::Holding::GuiPassword, wordsOf(Reg::passwordWords("ONXGUI")), t0);
    const Words zeros(Reg::ClearPasswordWords.begin(), Reg::ClearPasswordWords.end());
    QCOMPARE(model->write(Reg::ClearPasswordsStart, zeros, t0), DeviceModel::WriteResult::Applied);
    QCOMPARE(int(model->input(Reg::Input::PasswordResult)), 102);
    QCOMPARE(int(model->holdings()[Reg::Holding::GuiPassword]), 0);
    // A fresh attempt with a wrong level password gets its own verdict.
    model->write(Reg::Holding::LevelPassword, wordsOf(Reg::passwordWords("WRONG0")), t0);
    model->write(Reg::Holding::GuiPassword, wordsOf(Reg::passwordWords("ONXGUI")), t0);
    QCOMPARE(int(model->input(Reg::Input::PasswordResult)), 111);
}

// The lock words read back (function 3) as the password only while the bracket is open.
void tst_DeviceModel::protectedWriteNeedsTheBracket()
{
    const auto lockWords = [this] {
        const auto &h = model->holdings();
        return Words(h.begin() + Reg::Holding::AccessLock, h.begin() + Reg::Holding::AccessLock + 3);
    };
    const Words model5{5};
    QCOMPARE(model->write(Reg::Holding::CorrelativeModel, model5, t0), DeviceModel::WriteResult::Locked);
    QCOMPARE(int(model->input(Reg::Input::CorrelativeModel)), 0);

    // The GUI password does not unlock; a wrong password relocks.
    model->write(Reg::Holding::AccessLock, wordsOf(Reg::passwordWords("ONXGUI")), t0);
    QVERIFY(!model->isUnlocked());
    QCOMPARE(lockWords(), (Words{0, 0, 0}));
    QCOMPARE(model->write(Reg::Holding::CorrelativeModel, model5, t0), DeviceModel::WriteResult::Locked);

    // A level-4 password unlocks too, so any configured level opens the bracket, not only level 0.
    model->write(Reg::Holding::AccessLock, unlockWords(4), t0);
    QVERIFY(model->isUnlocked());
    QCOMPARE(lockWords(), unlockWords(4));
    QCOMPARE(model->write(Reg::Holding::CorrelativeModel, model5, t0), DeviceModel::WriteResult::Applied);
    QCOMPARE(int(model->input(Reg::Input::CorrelativeModel)), 5);

    // Writing zeros relocks. The later write of 6 is refused and the read-back keeps 5.
    model->write(Reg::Holding::AccessLock, Words{0, 0, 0}, t0);
    QVERIFY(!model->isUnlocked());
    QCOMPARE(lockWords(), (Words{0, 0, 0}));
    QCOMPARE(model->write(Reg::Holding::CorrelativeModel, Words{6}, t0), DeviceModel::WriteResult::Locked);
    QCOMPARE(int(model->input(Reg::Input::CorrelativeModel)), 5);
    // Unprotected login registers need no bracket.
    QCOMPARE(model->write(Reg::Holding::GuiPassword, Words{1, 2, 3}, t0), DeviceModel::WriteResult::Applied);
}

void tst_DeviceModel::settingsReadBack_data()
{
    // The holding register that is written and the input register where the value shows up. Pair
    // values are written as two holding words and read back as an input real.
    QTest::addColumn<int>("holding");
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("input");
    QTest::addColumn<double>("expected"); // a word, or a real when the read-back is a pair
    QTest::addColumn<bool>("isReal");
    QTest::newRow("unit") << 0 << Words{3} << 20 << 3.0 << false;
    QTest::newRow("modbus average state") << 2 << Words{1} << 25 << 1.0 << false;
    QTest::newRow("modbus average count") << 3 << Words{42} << 26 << 42.0 << false;
    QTest::newRow("analog average state") << 4 << Words{2} << 27 << 2.0 << false;
    QTest::newRow("analog average count") << 5 << Words{7} << 28 << 7.0 << false;
    QTest::newRow("mn model") << 19 << Words{0} << 39 << 0.0 << false;
    QTest::newRow("dac 4 mA") << 30 << Words{600} << 64 << 600.0 << false;
    QTest::newRow("dac 20 mA") << 31 << Words{3300} << 65 << 3300.0 << false;
    QTest::newRow("analog parameter") << 34 << Words{17} << 66 << 17.0 << false;
    // 12.7 passes through single precision. The expected value is the nearest float to 12.7
    // widened to double.
    QTest::newRow("custom 4 mA") << 35 << pair(Reg::holdingWords(12.7)) << 62 << 12.699999809265137 << true;
    QTest::newRow("custom 20 mA") << 37 << pair(Reg::holdingWords(15.5)) << 60 << 15.5 << true;
    QTest::newRow("granularity") << 39 << pair(Reg::holdingWords(60)) << 54 << 60.0 << true;
    QTest::newRow("address") << 49 << Words{21} << 71 << 21.0 << false;
    // The serial number goes through the unsigned pair encoding, not the real one.
    QTest::newRow("system serial") << 112 << pair(Reg::holdingWordsUnsigned(7654321)) << 74 << 7654321.0
                                   << true;
}

void tst_DeviceModel::settingsReadBack()
{
    QFETCH(int, holding);
    QFETCH(Words, words);
    QFETCH(int, input);
    QFETCH(double, expected);
    QFETCH(bool, isReal);
    protectedWrite(holding, words);
    QCOMPARE(isReal ? inputReal(input) : double(model->input(input)), expected);
}

// Each out-of-range code is still Applied as a write, because protectedWrite compares that, but it
// is not taken. The read-backs keep the configured unit, model 0, parameter 1 and reference 0.
void tst_DeviceModel::invalidCodesAreNotTaken()
{
    protectedWrite(Reg::Holding::Unit, {9});
    protectedWrite(Reg::Holding::CorrelativeModel, {31});
    protectedWrite(Reg::Holding::AnalogOutputParameter, {0});
    protectedWrite(Reg::Holding::ReferenceCondition, {11});
    QCOMPARE(int(model->input(Reg::Input::Unit)), config.unitCode);
    QCOMPARE(int(model->input(Reg::Input::CorrelativeModel)), 0);
    QCOMPARE(int(model->input(Reg::Input::AnalogOutputParameter)), 1);
    QCOMPARE(inputReal(Reg::Input::ReferenceFirst), 0.0);

    // A valid condition code fills both reference values. The second one is compared as a float
    // because it is carried in single precision.
    protectedWrite(Reg::Holding::ReferenceCondition, {7});
    QCOMPARE(inputReal(Reg::Input::ReferenceFirst), 60.0);
    QCOMPARE(float(inputReal(Reg::Input::ReferenceSecond)), 14.696f);
}

// The model starts from the time given in init(), at second 3, so two seconds later it reads 5.
// The clock is then set two seconds before a year ends, stamped t0. One second later it shows the
// last second; one more second rolls it into month 1 of the next year.
void tst_DeviceModel::clockIsSettableAndRuns()
{
    model->update(t0 + 2s);
    QCOMPARE(int(model->input(Reg::Input::Second)), 5);
    protectedWrite(Reg::Holding::DateTime, {2030, 12, 31, 23, 59, 58});
    model->update(t0 + 1s);
    const std::array<int, 6> expected{2030, 12, 31, 23, 59, 59};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(model->input(Reg::Input::Year + i)), expected[static_cast<std::size_t>(i)]);
    model->update(t0 + 2s);
    QCOMPARE(int(model->input(Reg::Input::Year)), 2031);
    QCOMPARE(int(model->input(Reg::Input::Month)), 1);
}

// The boost bit is set as soon as the write lands. It is still set at 299 s and gone at exactly
// 300 s (boostSeconds), so the end of the duration is exclusive.
void tst_DeviceModel::boostLastsItsDuration()
{
    QVERIFY(!Reg::hasBit(model->input(Reg::Input::Status1), Reg::Bits::Boosting));
    protectedWrite(Reg::Holding::Boost, {1});
    QVERIFY(Reg::hasBit(model->input(Reg::Input::Status1), Reg::Bits::Boosting));
    model->update(t0 + 299s);
    QVERIFY(Reg::hasBit(model->input(Reg::Input::Status1), Reg::Bits::Boosting));
    model->update(t0 + 300s);
    QVERIFY(!Reg::hasBit(model->input(Reg::Input::Status1), Reg::Bits::Boosting));
}

void tst_DeviceModel::zeroAndSpanSetTheirFlagsAfterTheDelay_data()
{
    // reg is the input register that holds the flag: 47 for the CO2 flags and 40 for the CH4
    // flags.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("mask");
    QTest::newRow("zero CO2") << int(Reg::SensorCommand::ZeroCO2) << 47 << int(Reg::Bits::CO2Zeroed);
    QTest::newRow("span CO2") << int(Reg::SensorCommand::SpanCO2) << 47 << int(Reg::Bits::CO2Spanned);
    QTest::newRow("zero CH4") << int(Reg::SensorCommand::ZeroCH4) << 40 << int(Reg::Bits::CH4Zeroed);
    QTest::newRow("span CH4") << int(Reg::SensorCommand::SpanCH4) << 40 << int(Reg::Bits::CH4Spanned);
}

// A span concentration is written before the command. With calibrationSeconds = 3, the flag is
// still clear at 2 s and set at 3 s.
void tst_DeviceModel::zeroAndSpanSetTheirFlagsAfterTheDelay()
{
    QFETCH(int, command);
    QFETCH(int, reg);
    QFETCH(int, mask);
    protectedWrite(Reg::Holding::SpanConcentration, pair(Reg::holdingWords(12.7)));
    protectedWrite(Reg::Holding::SensorCommand, {Reg::Word(command)});
    model->update(t0 + 2s);
    QCOMPARE(model->input(reg) & mask, 0);
    model->update(t0 + 3s);
    QCOMPARE(model->input(reg) & mask, mask);
    // Repeating the command clears the flag until the new run ends.
    protectedWrite(Reg::Holding::SensorCommand, {Reg::Word(command)});
    QCOMPARE(model->input(reg) & mask, 0);
}

// The model has to be rebuilt after calibrationFails changes, because the config is read at
// construction. Even at 60 s, well past the 3 s run, the zeroed bit stays clear.
void tst_DeviceModel::failingCalibrationLeavesFlagsClear()
{
    config.calibrationFails = true;
    model = std::make_unique<DeviceModel>(config, t0, QDateTime::currentDateTime());
    protectedWrite(Reg::Holding::SensorCommand, {Reg::SensorCommand::ZeroCO2});
    model->update(t0 + 60s);
    QVERIFY(!Reg::hasBit(model->input(Reg::Input::Status2), Reg::Bits::CO2Zeroed));
}

// The normalized values read 0 until validation output is switched on, and drop back to 0 when it
// is switched off.
void tst_DeviceModel::validationOutputFillsNormalizedValues()
{
    QCOMPARE(inputReal(Reg::Input::NormalizedViscosity), 0.0);
    protectedWrite(Reg::Holding::ValidationOutput, {1});
    QVERIFY(inputReal(Reg::Input::NormalizedViscosity) > 0.5);
    QVERIFY(inputReal(Reg::Input::NormalizedThermalConductivity) > 0.5);
    protectedWrite(Reg::Holding::ValidationOutput, {0});
    QCOMPARE(inputReal(Reg::Input::NormalizedThermalConductivity), 0.0);
}

// After the address is changed to 21, the model answers at both 18 and 21, while the holding
// register shows only 21. Unit 0 is not answered.
void tst_DeviceModel::answersAtChangedAddressToo()
{
    QVERIFY(model->answersTo(18));
    QVERIFY(!model->answersTo(21));
    protectedWrite(Reg::Holding::ModbusAddress, {21});
    QVERIFY(model->answersTo(18));
    QVERIFY(model->answersTo(21));
    QCOMPARE(int(model->holdings()[Reg::Holding::ModbusAddress]), 21);
    QVERIFY(!model->answersTo(0));
}

// Checks the relations between readings rather than exact numbers. WIs must equal Hs divided by
// the square root of the relative density within 1e-3, and Hi must be below Hs.
void tst_DeviceModel::measurementsFollowUnitSystem()
{
    // Default unit system is kWh/m³.
    const double hsKWh = inputReal(Reg::Input::Hs);
    QVERIFY2(hsKWh > 10.5 && hsKWh < 12.0, qPrintable(QString::number(hsKWh)));
    QVERIFY(std::fabs(inputReal(Reg::Input::WIs) -
                      hsKWh / std::sqrt(inputReal(Reg::Input::RelativeDensity))) < 1e-3);
    QVERIFY(inputReal(Reg::Input::Hi) < hsKWh);
    const double z = inputReal(Reg::Input::Z);
    QVERIFY(z > 0.99 && z < 1.0);
    // Pressure travels in pascals in the metric systems and in psi in the imperial ones.
    const double pa = inputReal(Reg::Input::Pressure);
    QVERIFY2(pa > 100000 && pa < 102600, qPrintable(QString::number(pa)));
    protectedWrite(Reg::Holding::Unit, {Reg::UnitCode::MJ});
    // Switching to MJ multiplies Hs by 3.6, because 1 kWh is 3.6 MJ; the ratio is rounded to
    // hundredths, giving 360. The pressure stays in pascals.
    QCOMPARE(qRound(inputReal(Reg::Input::Hs) / hsKWh * 100), 360);
    QCOMPARE(inputReal(Reg::Input::Pressure), pa);
    protectedWrite(Reg::Holding::Unit, {Reg::UnitCode::Btu});
    // In the Btu system the pressure is given in psi, which is pascals divided by 6894.76,
    // compared to two decimals.
    QCOMPARE(qRound(inputReal(Reg::Input::Pressure) * 100), qRound(pa / 6894.76 * 100));
    protectedWrite(Reg::Holding::Unit, {Reg::UnitCode::MJ});
    // Values drift, but slowly.
    model->update(t0 + 1s);
    const double later = inputReal(Reg::Input::Hs);
    model->update(t0 + 120s);
    QVERIFY(inputReal(Reg::Input::Hs) != later);
    QVERIFY(std::fabs(inputReal(Reg::Input::Hs) / later - 1) < 0.01);
}

// With the default firmware the sensor ID sits in SensorIdOther. Setting firmware 312 moves it to
// SensorIdFirmware3, with a second word five registers on, and empties SensorIdOther. After a CH4
// zero run completes (5 s > 3 s), CH4Flags holds the same ID value ORed with the zeroed bit.
void tst_DeviceModel::sensorIdPlacementFollowsFirmware()
{
    QCOMPARE(int(model->input(Reg::Input::SensorIdOther)), 0x1230);
    QCOMPARE(int(model->input(Reg::Input::CH4Flags)), 0);
    config.firmware = 312;
    model = std::make_unique<DeviceModel>(config, t0, QDateTime::currentDateTime());
    QCOMPARE(int(model->input(Reg::Input::SensorIdFirmware3)), 0x1230);
    QCOMPARE(int(model->input(Reg::Input::SensorIdFirmware3 + 5)), 0x3344);
    QCOMPARE(int(model->input(Reg::Input::SensorIdOther)), 0);
    protectedWrite(Reg::Holding::SensorCommand, {Reg::SensorCommand::ZeroCH4});
    model->update(t0 + 5s);
    QCOMPARE(int(model->input(Reg::Input::CH4Flags)), 0x1230 | Reg::Bits::CH4Zeroed);
}

// servedInputs builds the inputs as served, with faults applied. Nan turns Hs and N2 into NaN, and
// BadCodes pushes the model code past the last valid one and the analog parameter to a code with
// no key. With SerialChange, two calls with true give different serial numbers, while a call with
// false repeats the last one served. Once the faults are cleared the output matches the first
// call, so the faults never altered the stored inputs.
void tst_DeviceModel::contentFaults()
{
    FaultInjector faults;
    const auto plain = model->servedInputs(faults, true);
    faults.set(Fault::Nan, true);
    faults.set(Fault::BadCodes, true);
    faults.set(Fault::SerialChange, true);
    const auto first = model->servedInputs(faults, true);
    const auto second = model->servedInputs(faults, true);
    QVERIFY(std::isnan(Reg::inputReal(first.data(), Reg::Input::Hs)));
    QVERIFY(std::isnan(Reg::inputReal(first.data(), Reg::Input::N2)));
    QVERIFY(first[Reg::Input::CorrelativeModel] > Reg::CorrelativeModelLast);
    QVERIFY(!Reg::analogParameterKey(first[Reg::Input::AnalogOutputParameter]));
    QVERIFY(Reg::inputReal(first.data(), Reg::Input::SerialNumber) !=
            Reg::inputReal(second.data(), Reg::Input::SerialNumber));
    QCOMPARE(model->servedInputs(faults, false)[Reg::Input::SerialNumber], second[Reg::Input::SerialNumber]);
    faults.clear();
    QVERIFY(model->servedInputs(faults, true) == plain);
}

void tst_DeviceModel::controlCommands_data()
{
    // Several command lines run in order on one ControlCommands, and only the answer to the last
    // line is checked.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("lastAnswer");
    QTest::newRow("get") << QStringList{"get input 68"} << "ok 404";
    QTest::newRow("set then get hex") << QStringList{"set input 47 0x80", "get input 47"} << "ok 128";
    // Holding 49 is the Modbus address, so the answer is the configured 18.
    QTest::newRow("holding") << QStringList{"get holding 49"} << "ok 18";
    // "faults" lists active faults as late then nan whatever order they were switched on in.
    QTest::newRow("faults listed") << QStringList{"fault nan on", "fault late on", "faults"} << "ok late nan";
    QTest::newRow("fault off") << QStringList{"fault nan on", "fault nan off", "faults"} << "ok ";
    // "fault off" with no fault name switches off every fault.
    QTest::newRow("all off") << QStringList{"fault silent on", "fault corrupt on", "fault off", "faults"}
                             << "ok ";
    QTest::newRow("timed fault") << QStringList{"fault late on 3", "faults"} << "ok late";
    QTest::newRow("timed fault, bad time") << QStringList{"fault late on soon"} << "error";
    QTest::newRow("one-shot fault") << QStringList{"fault duplicate once", "faults"} << "ok duplicate";
    QTest::newRow("late delay") << QStringList{"late-ms 900"} << "ok";
    QTest::newRow("late delay out of range") << QStringList{"late-ms 70000"} << "error";
    QTest::newRow("unknown fault") << QStringList{"fault jam on"} << "error";
    QTest::newRow("bad register") << QStringList{"get input 200"} << "error";
    // 70000 does not fit in a 16-bit register word.
    QTest::newRow("bad value") << QStringList{"set input 47 70000"} << "error";
    QTest::newRow("unknown") << QStringList{"reboot"} << "error";
}

// Answers that start with "ok" must match exactly. Error answers are checked by prefix only, so
// their wording may vary.
void tst_DeviceModel::controlCommands()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, lastAnswer);
    FaultInjector faults;
    ControlCommands commands(*model, faults);
    QString answer;
    for (const QString &line : lines)
        answer = commands.execute(line);
    QVERIFY2(answer.startsWith(lastAnswer), qPrintable(answer));
    if (lastAnswer.startsWith("ok"))
        QCOMPARE(answer, lastAnswer);
}

// late runs until a deadline, duplicate lasts for one request, and nan stays until switched off.
// At 2 s late is still active and requestHandled removes duplicate. At exactly 3 s late is gone,
// so the deadline itself counts as expired.
void tst_DeviceModel::faultsRunOut()
{
    FaultInjector faults;
    const auto now = FaultInjector::Clock::now();
    faults.setUntil(Fault::Late, now + 3s);
    faults.setOnce(Fault::Duplicate);
    faults.set(Fault::Nan, true);
    faults.expire(now + 2s);
    faults.requestHandled();
    QCOMPARE(faults.active(), (QStringList{"late", "nan"}));
    faults.expire(now + 3s);
    QCOMPARE(faults.active(), QStringList{"nan"});
}

void tst_DeviceModel::rtuFramesCheck()
{
    // Read input registers 0-99 of unit 18.
    const std::uint8_t request[] = {0x12, 0x04, 0x00, 0x00, 0x00, 0x64, 0, 0};
    const std::uint16_t crc = ResponseFrames::crc16(request, 6);
    std::uint8_t framed[8];
    std::copy(request, request + 6, framed);
    // The CRC goes out low byte first.
    framed[6] = crc & 0xFF;
    framed[7] = crc >> 8;
    QVERIFY(ResponseFrames::rtuCrcIsValid(framed, 8));
    // crc16 takes a starting value, so a CRC can be carried on across pieces. Over a frame with
    // its own CRC appended, the result is 0.
    QCOMPARE(int(ResponseFrames::crc16(framed + 4, 4, ResponseFrames::crc16(framed, 4))), 0); // carried on
    framed[3] ^= 1;
    QVERIFY(!ResponseFrames::rtuCrcIsValid(framed, 8));
    // The standard check value of this CRC over "123456789".
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    QCOMPARE(int(ResponseFrames::crc16(check, 9)), 0x4B37);

    std::array<std::uint16_t, 200> regs{};
    regs[1] = 0xBEEF;
    // Undoes the flipped bit and sets the count to 2 registers, which gives a valid request again.
    framed[3] ^= 1;
    framed[5] = 2;
    const auto good = ResponseFrames::answer(framed, 1, regs.data());
    // The reply is unit, function and byte count, then 4 data bytes for 2 registers, then 2 CRC
    // bytes. regs[1] lands in bytes 5 and 6 high byte first, so byte 5 is 0xBE.
    QCOMPARE(good.size(), std::size_t(1 + 2 + 4 + 2));
    QCOMPARE(int(good[5]), 0xBE);
    QVERIFY(ResponseFrames::rtuCrcIsValid(good.data(), int(good.size())));
    const auto bad = ResponseFrames::corrupted(good, 1);
    QVERIFY(!ResponseFrames::rtuCrcIsValid(bad.data(), int(bad.size())));
    QCOMPARE(ResponseFrames::truncated(good).size(), good.size() / 2);
    // Moves the reply to unit 0x13 and recomputes the CRC, so only the unit differs and the CRC
    // check still passes.
    const auto otherUnit = ResponseFrames::fromOtherUnit(good, 1);
    QCOMPARE(int(otherUnit[0]), 0x13);
    QVERIFY(ResponseFrames::rtuCrcIsValid(otherUnit.data(), int(otherUnit.size())));
    // Function 16 writing 3 registers from address 100 with a 6-byte count. That makes 7 header
    // bytes, 6 data bytes and 2 CRC bytes, 15 in all.
    const std::uint8_t write16[] = {0x12, 0x10, 0x00, 0x64, 0x00, 0x03, 0x06, 1, 2, 3, 4, 5, 6, 0, 0};
    QCOMPARE(ResponseFrames::rtuRequestLength(write16, 15), 15);
    QCOMPARE(ResponseFrames::rtuRequestLength(write16, 12), 15); // what it claims, before it is all there
    // With 6 bytes the byte count at index 6 has not arrived, so the length is not yet known and 0
    // is returned.
    QCOMPARE(ResponseFrames::rtuRequestLength(write16, 6), 0);
}

void tst_DeviceModel::fleetMembersAreDistinctDevices()
{
    // member(i) adds i to the port and the serial number, and for i > 0 appends ".i" to the
    // control path: the base port 1502 gives 1504 for member 2.
    SimConfig fleet =
        SimConfig::fromArguments({"--tcp", "127.0.0.1:1502", "--count", "3", "--control", "/tmp/c"});
    const SimConfig second = fleet.member(2);
    QCOMPARE(second.port, 1504);
    QCOMPARE(second.serialNumber, fleet.serialNumber + 2);
    QCOMPARE(second.controlPath, QString("/tmp/c.2"));
    QCOMPARE(fleet.member(0).controlPath, QString("/tmp/c"));
    fleet.port = 0;
    QCOMPARE(fleet.member(1).port, 0); // each member gets its own free port

    // Same moment, same settings otherwise: the readings differ.
    DeviceModel other(second, t0, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    const std::array<Reg::Word, 2> w{other.input(Reg::Input::Hs), other.input(Reg::Input::Hs + 1)};
    QVERIFY(qAbs(Reg::inputReal(w.data(), 0) - inputReal(Reg::Input::Hs)) > 1e-4);
}

void tst_DeviceModel::fleetNeedsTcpAndRoomForItsPorts_data()
{
    // Each case must throw ConfigError: a fleet over RTU, a fleet whose second port would be
    // 65536, and a count of 0.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("rtu") << QStringList{"--rtu", "/dev/x", "--count", "2"};
    QTest::newRow("past 65535") << QStringList{"--tcp", "127.0.0.1:65535", "--count", "2"};
    QTest::newRow("zero") << QStringList{"--tcp", "127.0.0.1:0", "--count", "0"};
}

void tst_DeviceModel::fleetNeedsTcpAndRoomForItsPorts()
{
    QFETCH(QStringList, args);
    QVERIFY_EXCEPTION_THROWN(SimConfig::fromArguments(args), ConfigError);
}

// Runs the tests under QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(tst_DeviceModel)
#include "tst_DeviceModel.moc"
