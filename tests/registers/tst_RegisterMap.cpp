/*
 * Checks the register map tables and helpers: password packing into three words, the opposite word
 * order of holding and input pairs, the layout of the raw input block, protection and read-back of
 * holding registers, code-to-key lookups, and the measured-value and parameter-record tables
 * behind the log and catalogue. Most tests walk a whole table and check a structural rule, such as
 * no register or log column used twice, so an edit that breaks the rule fails here.
 */
#include "registers/MeasuredValues.h"
#include "registers/ParameterRecord.h"
#include "registers/RegisterMap.h"

#include <QtTest>
#include <set>

Q_DECLARE_METATYPE(Reg::PasswordWords)

class tst_RegisterMap : public QObject
{
    Q_OBJECT
private slots:
    void passwordWords_data();
    void passwordWords();
    void holdingPairIsHighFirstInputPairLowFirst();
    void pairHelpersRefuseLikeTheEncoding();
    void rawFieldsTileTheirBlock();
    void readBackAndProtection_data();
    void readBackAndProtection();
    void codeLookups();
    void displayOrdersListEveryCodeOnce();
    void measuredValuesKeepTheRecordOrders();
    void measuredValuesHaveTheirOwnRegisters();
    void parameterRecordViews();
    void accessLevels_data();
    void accessLevels();
};

void tst_RegisterMap::passwordWords_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<Reg::PasswordWords>("words");
    // Each word holds two UTF-8 bytes with the first in the low byte: L is 0x4C and E is 0x45,
    // giving 0x454C; only six bytes fit.
    QTest::newRow("ascii") << "LEVEL0" << Reg::PasswordWords{0x454C, 0x4556, 0x304C};
    QTest::newRow("first char in low byte") << "ab0000" << Reg::PasswordWords{0x6261, 0x3030, 0x3030};
    // A two-byte character takes both bytes of a word; the sixth character no longer fits.
    QTest::newRow("umlaut") << QString::fromUtf8("äbcdef") << Reg::PasswordWords{0xA4C3, 0x6362, 0x6564};
    // Each of the first two characters takes three UTF-8 bytes, so together they fill all six
    // bytes and abcd is cut off.
    QTest::newRow("chinese") << QString::fromUtf8("密码abcd") << Reg::PasswordWords{0xAFE5, 0xE786, 0x81A0};
    QTest::newRow("short is zero padded") << "AB" << Reg::PasswordWords{0x4241, 0, 0};
    QTest::newRow("empty") << "" << Reg::PasswordWords{0, 0, 0};
}

void tst_RegisterMap::passwordWords()
{
    QFETCH(QString, password);
    QFETCH(Reg::PasswordWords, words);
    QCOMPARE(Reg::passwordWords(password), words);
}

void tst_RegisterMap::holdingPairIsHighFirstInputPairLowFirst()
{
    // Holding pairs put the high word first and input pairs the low word first, so 12.7 is 0x414B,
    // 0x3333 in one order and the reverse in the other.
    QCOMPARE(Reg::holdingWords(12.7), (Reg::HoldingPair{0x414B, 0x3333}));
    QCOMPARE(Reg::inputWords(12.7), (Reg::InputPair{0x3333, 0x414B}));
    QCOMPARE(Reg::holdingWordsUnsigned(65536), (Reg::HoldingPair{0x0001, 0x0000}));
    QCOMPARE(Reg::inputWordsUnsigned(65536), (Reg::InputPair{0x0000, 0x0001}));

    // Registers indexed by number: a pair at 52-53 written high first reads back as the same value,
    // and the same words read as an input pair give a different one.
    std::array<Reg::Word, 200> regs{};
    const auto h = Reg::holdingWords(12.7);
    regs[52] = h[0];
    regs[53] = h[1];
    QCOMPARE(Reg::holdingReal(regs.data(), 52), 12.699999809265137);
    // Read as an input pair, 0x414B lands in the low half and 0x3333 in the high half, which gives
    // a different single.
    QVERIFY(Reg::inputReal(regs.data(), 52) != Reg::holdingReal(regs.data(), 52));

    const auto in = Reg::inputWordsUnsigned(4000000000LL);
    regs[Reg::Input::BoardSerial] = in[0];
    regs[Reg::Input::BoardSerial + 1] = in[1];
    // 4000000000 lies above 2^31, so a decode through a signed 32-bit type would fail this
    // comparison.
    QCOMPARE(Reg::inputUnsigned(regs.data(), Reg::Input::BoardSerial), 4000000000u);
    const auto hs = Reg::holdingWordsUnsigned(4000000000LL);
    regs[Reg::Holding::SystemSerial] = hs[0];
    regs[Reg::Holding::SystemSerial + 1] = hs[1];
    QCOMPARE(Reg::holdingUnsigned(regs.data(), Reg::Holding::SystemSerial), 4000000000u);
}

void tst_RegisterMap::pairHelpersRefuseLikeTheEncoding()
{
    QVERIFY_EXCEPTION_THROWN(Reg::holdingWords(1e39), EncodingError);
    QVERIFY_EXCEPTION_THROWN(Reg::holdingWordsUnsigned(-1), EncodingError);
    QVERIFY_EXCEPTION_THROWN(Reg::inputWordsUnsigned(4294967296LL), EncodingError);
}

void tst_RegisterMap::rawFieldsTileTheirBlock()
{
    int next = Reg::Input::RawFirst;
    for (const Reg::RawField &f : Reg::rawFields) {
        // Fields must follow each other without gaps from RawFirst: a real takes two registers and
        // any other field takes one.
        QCOMPARE(f.reg, next);
        next += f.isReal ? 2 : 1;
    }
    // The last field must end exactly at RawLast, leaving nothing of the block uncovered.
    QCOMPARE(next, Reg::Input::RawLast + 1);
    // normTau is pinned at index 15 and register 175, so inserting or resizing a field before it
    // fails here.
    QCOMPARE(QString(Reg::rawFields[15].key), QString("normTau"));
    QCOMPARE(Reg::rawFields[15].reg, 175);
}

void tst_RegisterMap::readBackAndProtection_data()
{
    QTest::addColumn<int>("holding");
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<int>("readBack"); // -1: none
    // readBack is the input register where a holding value can be read again; protection and
    // read-back are independent.
    QTest::newRow("unit") << 0 << true << 20;
    QTest::newRow("reference condition") << 1 << true << 21;
    QTest::newRow("analog count") << 5 << true << 28;
    QTest::newRow("clock second") << 15 << true << 48;
    QTest::newRow("boost") << 16 << true << 46;
    QTest::newRow("model") << 18 << true << 67;
    QTest::newRow("dac test") << 33 << true << -1;
    QTest::newRow("custom 4 mA low word") << 36 << true << 62;
    QTest::newRow("custom 20 mA") << 37 << true << 60;
    QTest::newRow("granularity") << 39 << true << 54;
    QTest::newRow("address") << 49 << true << 71;
    // Span concentration, dac test and validation output are protected yet have no read-back.
    QTest::newRow("span concentration") << 53 << true << -1;
    QTest::newRow("validation output") << 104 << true << -1;
    QTest::newRow("access lock") << 100 << false << -1;
    // Both passwords read back at the same input register 70.
    QTest::newRow("gui password") << 106 << false << 70;
    QTest::newRow("level password") << 111 << false << 70;
    QTest::newRow("system serial") << 113 << true << 74;
    // Holding 17 is in neither table, so it is unprotected and has no read-back.
    QTest::newRow("unlisted") << 17 << false << -1;
}

void tst_RegisterMap::readBackAndProtection()
{
    QFETCH(int, holding);
    QFETCH(bool, isProtected);
    QFETCH(int, readBack);
    QCOMPARE(Reg::isProtected(holding), isProtected);
    QCOMPARE(Reg::readBackAt(holding).value_or(-1), readBack);
}

void tst_RegisterMap::codeLookups()
{
    // Analog parameter keys cover codes 1 to 17; codes 0 and 18 give a null key.
    QCOMPARE(QString(Reg::analogParameterKey(1)), QString("WIs"));
    QCOMPARE(QString(Reg::analogParameterKey(8)), QString("SAFR"));
    QCOMPARE(QString(Reg::analogParameterKey(17)), QString("N2"));
    QVERIFY(!Reg::analogParameterKey(0));
    QVERIFY(!Reg::analogParameterKey(18));

    // Correlative model keys cover codes 0 to 30, and code 21 keeps the $HW_NAME$ prefix in its
    // key.
    QCOMPARE(QString(Reg::correlativeModelKey(0)), QString("Arvo"));
    QCOMPARE(QString(Reg::correlativeModelKey(7)), QString("Cirn"));
    QCOMPARE(QString(Reg::correlativeModelKey(21)), QString("$HW_NAME$CM21"));
    QCOMPARE(QString(Reg::correlativeModelKey(30)), QString("CM30"));
    QVERIFY(!Reg::correlativeModelKey(31));
    QVERIFY(!Reg::correlativeModelKey(-1));

    QCOMPARE(QString(Reg::hardwareEditionKey(4)), QString("Dulo"));
    // Codes 0 and 9 both give edition 1, while code 3 maps to itself.
    QCOMPARE(Reg::hardwareEdition(0), 1);
    QCOMPARE(Reg::hardwareEdition(9), 1);
    QCOMPARE(Reg::hardwareEdition(3), 3);

    // The lookup returns a pointer to an entry for codes 1 to 10 and null outside that range.
    QCOMPARE(QString(Reg::referenceCondition(7)->readBack), QString("[60:14.696]"));
    QCOMPARE(Reg::referenceCondition(10)->second, 15.025);
    QVERIFY(!Reg::referenceCondition(0));
    QVERIFY(!Reg::referenceCondition(11));
    QCOMPARE(QString(Reg::unitSystem(3)->pressure), QString("psi"));
    QVERIFY(!Reg::unitSystem(5));

    // Both give 7 although they differ in bits 7 to 15 and 0x0047 also has bit 6 set, so only the
    // lower bits form the build.
    QCOMPARE(Reg::firmwareBuild(0x0047), 7);
    QCOMPARE(Reg::firmwareBuild(0xFFC7), 7);
    // 0x8001 has the Boosting bit and 0x7FFF has every bit below the top one but not it, so
    // Boosting is the top bit.
    QVERIFY(Reg::hasBit(0x8001, Reg::Bits::Boosting));
    QVERIFY(!Reg::hasBit(0x7FFF, Reg::Bits::Boosting));
}

void tst_RegisterMap::displayOrdersListEveryCodeOnce()
{
    // A set drops repeats, so an equal size plus matching ends shows that the order lists as many
    // distinct codes as there are keys, spanning the first code to the last.
    std::set<int> analog(Reg::analogParameterDisplayOrder.begin(), Reg::analogParameterDisplayOrder.end());
    QCOMPARE(int(analog.size()), int(Reg::analogParameterKeys.size()));
    QCOMPARE(*analog.begin(), Reg::AnalogParameterFirst);
    QCOMPARE(*analog.rbegin(), Reg::AnalogParameterLast);

    std::set<int> models(Reg::correlativeModelDisplayOrder.begin(), Reg::correlativeModelDisplayOrder.end());
    QCOMPARE(int(models.size()), int(Reg::correlativeModelKeys.size()));
    QCOMPARE(*models.begin(), 0);
    QCOMPARE(*models.rbegin(), Reg::CorrelativeModelLast);
}

// The log's value columns and the catalogue's header texts for them follow these orders.
void tst_RegisterMap::measuredValuesKeepTheRecordOrders()
{
    QStringList ordinary;
    QStringList validation;
    QStringList loggedInValidation;
    for (const Reg::MeasuredValue &v : Reg::measuredValues) {
        if (v.isIn(Reg::InRecord::Ordinary))
            ordinary << v.key;
        if (v.isIn(Reg::InRecord::Validation))
            validation << v.key;
        if (v.loggedInValidation)
            loggedInValidation << v.key;
    }
    // Both records share the first twelve keys; the validation record swaps O2 and H2S for the two
    // normalized readings and appends Time constant and Transfer.
    QCOMPARE(ordinary, QStringList({"Hs", "Hi", "WIs", "WIi", "Density", "RelativeDensity", "Z", "AFR", "MN",
                                    "CO2", "H2", "N2", "O2", "H2S", "Temperature", "Pressure"}));
    QCOMPARE(validation,
             QStringList({"Hs", "Hi", "WIs", "WIi", "Density", "RelativeDensity", "Z", "AFR", "MN", "CO2",
                          "H2", "N2", "NormalizedViscosity", "NormalizedThermalConductivity", "Temperature",
                          "Pressure", "Time constant", "Transfer"}));
    QCOMPARE(loggedInValidation, QStringList({"CO2", "NormalizedViscosity", "NormalizedThermalConductivity",
                                              "Temperature", "Pressure", "Time constant", "Transfer"}));
}

void tst_RegisterMap::measuredValuesHaveTheirOwnRegisters()
{
    std::set<int> used;
    for (const Reg::MeasuredValue &v : Reg::measuredValues) {
        if (v.reg == Reg::NoRegister) {
            // A value without a register may appear only in the ordinary record.
            QVERIFY2(!v.isIn(Reg::InRecord::Validation), v.key); // only O2 and H2S lack a reading
            continue;
        }
        QVERIFY2(v.reg >= 0 && v.reg + 1 < Reg::BlockSize, v.key);
        // Each reading takes two consecutive registers, and a failed insert means two readings
        // overlap.
        QVERIFY2(used.insert(v.reg).second && used.insert(v.reg + 1).second, v.key);
        // The key lookup must return the table entry itself, checked by address.
        QCOMPARE(Reg::measuredValue(v.key), &v);
    }
    // 36 registers make 18 readings: the twenty keys of the two records, less O2 and H2S.
    QCOMPARE(int(used.size()), 2 * 18);
    // SAFR is an analog parameter key but no measured value, so the lookup returns null.
    QVERIFY(!Reg::measuredValue("SAFR"));
}

// Logs already written are read back by column, so the log's parameter columns must not move.
void tst_RegisterMap::parameterRecordViews()
{
    std::set<int> columns;
    for (const Reg::ParameterKey &p : Reg::parameterRecord)
        if (p.logColumn != Reg::NotLogged)
            QVERIFY2(columns.insert(p.logColumn).second, p.key);
    QCOMPARE(Reg::loggedParameterKeys(),
             QStringList({"ReferenceConditions", Reg::SerialNumberKey, "Status1Register", "Status2Register",
                          "ModbusMovingAverage", "ModbusMovingAverageCount", "Unit", "CorrelativeModel",
                          "FirmwareVersion", "VeldrinOnxHardwareModel", "MNModel"}));
    const QStringList shown = Reg::shownParameterKeys();
    // Exactly one entry is left out of the shown list, and it is Unit.
    QCOMPARE(shown.size(), int(Reg::parameterRecord.size()) - 1);
    QVERIFY(!shown.contains("Unit"));
    QCOMPARE(shown.at(18), QString(Reg::SerialNumberKey));
}

void tst_RegisterMap::accessLevels_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("level"); // -1: not an accepted login
    // Accepted results run from 100 to 105 and give the level result minus 100; 99, 106, 111 and
    // 222 fall outside and give no level.
    QTest::newRow("100") << 100 << 0;
    QTest::newRow("105") << 105 << 5;
    QTest::newRow("99") << 99 << -1;
    QTest::newRow("106") << 106 << -1;
    QTest::newRow("level refused") << 111 << -1;
    QTest::newRow("gui refused") << 222 << -1;
}

void tst_RegisterMap::accessLevels()
{
    QFETCH(int, result);
    QFETCH(int, level);
    QCOMPARE(Reg::accessLevel(result).value_or(-1), level);
    // For an accepted login, passwordResultFor must map the level back to the result it came from.
    if (level >= 0)
        QCOMPARE(Reg::passwordResultFor(level), result);
}

QTEST_APPLESS_MAIN(tst_RegisterMap)
#include "tst_RegisterMap.moc"
