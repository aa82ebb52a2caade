/*
 * Checks how device output values are formatted as text and for graphs: plain numbers with a given
 * count of decimals, each output under a unit code and the boosting flag, the boosting and CO2
 * bits read from a status text, raw parameter values, and the y value of a graph point. Every test
 * calls static OutputFormat functions, mostly from QTest data rows, and builds no widgets. Outputs
 * are addressed by their position in Defines::outputValues, and real inputs are passed through
 * single precision where the device would have sent them.
 */
#include "catalogue/Defines.h"
#include "pages/output/OutputFormat.h"

#include <QtTest>
#include <cmath>
#include <limits>

class tst_OutputFormat : public QObject
{
    Q_OBJECT
private slots:
    void numberText_data();
    void numberText();
    void valueText_data();
    void valueText();
    void statusBits_data();
    void statusBits();
    void parameterText();
    void graphValue_data();
    void graphValue();
};

namespace {
int indexOf(const char *key)
{
    return Defines::outputValues.indexOf(QString::fromLatin1(key));
}
// The device sends single-precision reals.
double single(double value)
{
    // Rounding through float turns 38.123456 into the nearest float value, which is not exactly
    // the typed number, yet the expected text must still come out.
    return static_cast<double>(static_cast<float>(value));
}
} // namespace

void tst_OutputFormat::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Whole numbers keep one decimal, trailing zeros are dropped (0.25 at 3 decimals), and values
    // below 1e-4 switch to exponent form.
    QTest::newRow("whole number keeps one decimal") << 12.0 << 3 << "12.0";
    QTest::newRow("placeholder") << -1.0 << 2 << "-1.0";
    QTest::newRow("quarter") << 0.25 << 3 << "0.25";
    QTest::newRow("tiny goes exponent") << 0.00001 << 6 << "1e-05";
    QTest::newRow("1e-4 stays plain") << 0.0001 << 4 << "0.0001";
    QTest::newRow("single real rounded") << single(38.123456) << 3 << "38.123";
    // 0.125 and 0.375 are exact in binary, so they are true ties and round to the even digit;
    // 2.675 is stored slightly below its written value, so it rounds down.
    QTest::newRow("exact tie to even, down") << 0.125 << 2 << "0.12";
    QTest::newRow("exact tie to even, up") << 0.375 << 2 << "0.38";
    QTest::newRow("stored below the tie") << 2.675 << 2 << "2.67";
    QTest::newRow("rounds to zero") << 0.004 << 2 << "0.0";
    QTest::newRow("negative rounds to minus zero") << -0.004 << 2 << "-0.0";
    QTest::newRow("large") << 123456789.0 << 2 << "123456789.0";
}

void tst_OutputFormat::numberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(OutputFormat::numberText(value, decimals), text);
}

void tst_OutputFormat::valueText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<bool>("boosting");
    QTest::addColumn<QString>("text");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("Hs unit 1: 3 decimals") << indexOf("Hs") << single(38.123456) << 1 << false << "38.123";
    QTest::newRow("Hs unit 4: 6 decimals") << indexOf("Hs") << single(0.0107312) << 4 << false << "0.010731";
    QTest::newRow("WIi unit 4: 6 decimals")
        << indexOf("WIi") << single(0.0501234567) << 4 << false << "0.050123";
    QTest::newRow("Density unit 4 keeps 4")
        << indexOf("Density") << single(0.0451234) << 4 << false << "0.0451";
    // Pressure under unit codes 1 and 2 is divided by 100: 101325 → 1013.25, and 98765.4 →
    // 987.654, shown as 987.65.
    QTest::newRow("Pressure unit 1 in mbar") << indexOf("Pressure") << 101325.0 << 1 << false << "1013.25";
    QTest::newRow("Pressure unit 2 in mbar") << indexOf("Pressure") << 98765.4 << 2 << false << "987.65";
    QTest::newRow("Pressure unit 3: 3 decimals")
        << indexOf("Pressure") << single(14.69612) << 3 << false << "14.696";
    // The -1.0 placeholder is shown unchanged and is not divided.
    QTest::newRow("Pressure placeholder not divided") << indexOf("Pressure") << -1.0 << 1 << false << "-1.0";
    QTest::newRow("Temperature") << indexOf("Temperature") << single(21.456) << 1 << false << "21.46";

    // N2 counts as missing when the integer part of its value is 0, as for 0.7 and -0.5; while
    // boosting, the same value shows as -1.0 instead of N/A.
    QTest::newRow("N2 0.7 is missing") << indexOf("N2") << single(0.7) << 1 << false << "N/A";
    QTest::newRow("N2 0.7 boosting") << indexOf("N2") << single(0.7) << 1 << true << "-1.0";
    QTest::newRow("N2 1.2") << indexOf("N2") << single(1.2) << 1 << false << "1.2";
    QTest::newRow("N2 1.2 boosting") << indexOf("N2") << single(1.2) << 1 << true << "1.2";
    QTest::newRow("N2 -0.5 (integer part 0)") << indexOf("N2") << -0.5 << 1 << false << "N/A";
    QTest::newRow("MN placeholder") << indexOf("MN") << -1.0 << 1 << false << "N/A";
    QTest::newRow("MN 0.996 shows as 1.0") << indexOf("MN") << 0.996 << 1 << false << "1.0";
    QTest::newRow("MN 80") << indexOf("MN") << 80.0 << 1 << true << "80.0";

    // H2 counts as missing when its integer part is -1, as for -1 and -1.5, while 0 is a real
    // reading; boosting again turns N/A into -1.0.
    QTest::newRow("H2 -1 not boosting") << indexOf("H2") << -1.0 << 1 << false << "N/A";
    QTest::newRow("H2 -1 boosting") << indexOf("H2") << -1.0 << 1 << true << "-1.0";
    QTest::newRow("H2 0 is a value") << indexOf("H2") << 0.0 << 1 << false << "0.0";
    QTest::newRow("H2 -1.5 (integer part -1)") << indexOf("H2") << -1.5 << 1 << false << "N/A";

    QTest::newRow("O2 placeholder") << indexOf("O2") << -1.0 << 1 << false << "N/A";
    QTest::newRow("O2 placeholder boosting") << indexOf("O2") << -1.0 << 1 << true << "-1.0";
    QTest::newRow("O2 0 is a value") << indexOf("O2") << 0.0 << 1 << false << "0.0";
    QTest::newRow("H2S placeholder") << indexOf("H2S") << -1.0 << 3 << false << "N/A";
    QTest::newRow("H2S placeholder boosting") << indexOf("H2S") << -1.0 << 3 << true << "-1.0";
    // CO2 at -1 shows as -1.0, even with boosting set.
    QTest::newRow("CO2 -1 has no override") << indexOf("CO2") << -1.0 << 1 << true << "-1.0";

    QTest::newRow("not a number") << indexOf("Hs") << nan << 1 << false << "N/A";
    // An unknown unit code keeps the table's decimals and skips the division into mbar, so 101325
    // stays whole, with one decimal.
    QTest::newRow("unknown unit code keeps the table")
        << indexOf("Pressure") << 101325.0 << 7 << false << "101325.0";
}

void tst_OutputFormat::valueText()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(int, unitCode);
    QFETCH(bool, boosting);
    QFETCH(QString, text);
    QCOMPARE(OutputFormat::valueText(index, value, unitCode, boosting), text);
}

void tst_OutputFormat::statusBits_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("boosting");
    QTest::addColumn<bool>("co2Unavailable");
    // The status text is "0b" with 16 bits, then " - 0x" with four hex digits. Only bit 15 sets
    // boosting and only bit 7 marks CO2 as unavailable, and an empty text gives false for both.
    QTest::newRow("none") << "0b0000000000000000 - 0x0000" << false << false;
    QTest::newRow("bit 15") << "0b1000000000000001 - 0x8001" << true << false;
    QTest::newRow("bit 7") << "0b0000000010000000 - 0x0080" << false << true;
    QTest::newRow("bit 6 is not bit 7") << "0b0000000001000000 - 0x0040" << false << false;
    QTest::newRow("empty text") << "" << false << false;
}

void tst_OutputFormat::statusBits()
{
    QFETCH(QString, status);
    QFETCH(bool, boosting);
    QFETCH(bool, co2Unavailable);
    QCOMPARE(OutputFormat::isBoosting(status), boosting);
    QCOMPARE(OutputFormat::co2Unavailable(status), co2Unavailable);
}

void tst_OutputFormat::parameterText()
{
    // Text values pass through unchanged, integers print as digits, reals keep their digits, and
    // whole reals gain ".0".
    QCOMPARE(OutputFormat::parameterText(RecordValue(QStringLiteral("[15:0]"))), QStringLiteral("[15:0]"));
    QCOMPARE(OutputFormat::parameterText(RecordValue(qint64(1234))), QStringLiteral("1234"));
    QCOMPARE(OutputFormat::parameterText(RecordValue(4.12346)), QStringLiteral("4.12346"));
    QCOMPARE(OutputFormat::parameterText(RecordValue(20.0)), QStringLiteral("20.0"));
    // Gives the same pair as the placeholder rows of valueText: N/A without boosting and -1.0 with
    // it.
    QCOMPARE(OutputFormat::co2UnavailableText(false), QStringLiteral("N/A"));
    QCOMPARE(OutputFormat::co2UnavailableText(true), QStringLiteral("-1.0"));
}

void tst_OutputFormat::graphValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<double>("y");
    // Values are clamped to the -10 to 60 range passed below, so 75 → 60 and -11 → -10, while
    // Temperature and Pressure are not clamped.
    QTest::newRow("Hs inside") << indexOf("Hs") << 38.5 << 1 << 38.5;
    QTest::newRow("Hs above") << indexOf("Hs") << 75.0 << 1 << 60.0;
    QTest::newRow("H2S placeholder below") << indexOf("H2S") << -11.0 << 1 << -10.0;
    QTest::newRow("Temperature not clamped") << indexOf("Temperature") << 75.0 << 1 << 75.0;
    QTest::newRow("Pressure unit 1 in mbar, not clamped") << indexOf("Pressure") << 101325.0 << 1 << 1013.25;
    QTest::newRow("Pressure unit 4 as is") << indexOf("Pressure") << 14.7 << 4 << 14.7;
    // Unlike valueText, the graph divides a pressure placeholder by 100 under unit codes 1 and 2,
    // so -1 plots at -0.01; under unit 4 the value is plotted unchanged.
    QTest::newRow("Pressure placeholder unit 2 divided") << indexOf("Pressure") << -1.0 << 2 << -0.01;
}

void tst_OutputFormat::graphValue()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(int, unitCode);
    QFETCH(double, y);
    QCOMPARE(OutputFormat::graphValue(index, value, unitCode, -10.0, 60.0), y);
}

QTEST_APPLESS_MAIN(tst_OutputFormat)
#include "tst_OutputFormat.moc"
