// The correlative models a device offers, built from its availability word and additional-models number.
#include "registers/ModelAvailability.h"

#include <QtTest>

class tst_ModelAvailability : public QObject
{
    Q_OBJECT
private slots:
    void modelKeys_data();
    void modelKeys();
    void baseModelUsable();
    void offeredCodes_data();
    void offeredCodes();
};

using Codes = std::vector<int>;
Q_DECLARE_METATYPE(Codes)

void tst_ModelAvailability::modelKeys_data()
{
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QStringList>("keys");

    const QStringList base{"Arvo", "Bexa", "Cirn"};
    const QString cm21 = QStringLiteral("$HW_NAME$CM21");
    QTest::newRow("111, none") << "111"
                               << "0" << base;
    QTest::newRow("11112") << "11112"
                           << "0" << base + QStringList{"CM01", "CM02"};
    QTest::newRow("10158") << "10158"
                           << "0" << base + QStringList{"CM05", "CM08"};
    QTest::newRow("every digit, others skipped")
        << "1111234567890"
        << "0" << base + QStringList{"CM01", "CM02", "CM03", "CM04", "CM05", "CM08", "CM09"};
    // Digits after the first three map one to one, with no merging of repeats, so the two 2s give
    // CM02 twice.
    QTest::newRow("repeated digit repeats") << "111223"
                                            << "0" << base + QStringList{"CM02", "CM02", "CM03"};
    // The custom number is read two digits at a time, so 1021 gives the pieces 10 and 21, appended
    // after the digit models.
    QTest::newRow("11145 + 1021") << "11145"
                                  << "1021" << base + QStringList{"CM04", "CM05", "CM10", cm21};
    // Piece 30 removes Arvo from the base keys and adds the CM21 key ahead of CM30.
    QTest::newRow("30 drops Arvo") << "111"
                                   << "30" << QStringList{"Bexa", "Cirn", cm21, "CM30"};
    // Only the single Arvo is removed, while each 30 piece still adds its own pair of keys.
    QTest::newRow("30 twice drops only Arvo")
        << "111"
        << "3030" << QStringList{"Bexa", "Cirn", cm21, "CM30", cm21, "CM30"};
    // The leftover single digit 2 after 10 forms no piece and is ignored.
    QTest::newRow("102: odd piece matches nothing") << "111"
                                                    << "102" << base + QStringList{"CM10"};
    QTest::newRow("22 adds nothing") << "111"
                                     << "22" << base;
    QTest::newRow("single digit is no piece") << "111"
                                              << "1" << base;
    // 20 is not a recognised piece and adds nothing, while 19, 28 and 29 each add their key.
    QTest::newRow("19, 28, 29, 20") << "111"
                                    << "19282920" << base + QStringList{"CM19", "CM28", "CM29"};
}

void tst_ModelAvailability::modelKeys()
{
    QFETCH(QString, available);
    QFETCH(QString, custom);
    QFETCH(QStringList, keys);
    QCOMPARE(ModelAvailability::modelKeys(available, custom), keys);
}

void tst_ModelAvailability::baseModelUsable()
{
    // The second argument indexes the first three digits, and the base model is usable only when
    // that digit is the character 1; so index 2 of 110 fails on 0, and index 0 of 211 fails on 2.
    QVERIFY(ModelAvailability::baseModelUsable("10158", 0));
    QVERIFY(!ModelAvailability::baseModelUsable("10158", 1));
    QVERIFY(ModelAvailability::baseModelUsable("10158", 2));
    QVERIFY(!ModelAvailability::baseModelUsable("110", 2));
    QVERIFY(!ModelAvailability::baseModelUsable("211", 0));
}

// What a configuration file may carry as the model: only what the form would let the user choose.
void tst_ModelAvailability::offeredCodes_data()
{
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<Codes>("codes");
    // The base models Arvo, Bexa and Cirn appear as codes 0, 6 and 7, each offered only when its
    // digit is 1.
    QTest::newRow("fixed three") << "111"
                                 << "0" << Codes{0, 6, 7};
    QTest::newRow("Bexa missing") << "101"
                                  << "0" << Codes{0, 7};
    // Base codes come first, then digit codes, then custom pieces, so piece 21 offers code 21,
    // matching the CM21 key.
    QTest::newRow("naming digits") << "11145"
                                   << "1021" << Codes{0, 6, 7, 4, 5, 10, 21};
    // Only the digits naming CM models add codes, so the 6 and 7 after the first three are
    // ignored.
    QTest::newRow("only naming digits count") << "11067"
                                              << "0" << Codes{0, 6};
    QTest::newRow("30 replaces Arvo") << "111"
                                      << "30" << Codes{6, 7, 21, 30};
    // Unlike modelKeys, each code is offered once at its first position, so the second 5 and the
    // second 21 are dropped.
    QTest::newRow("repeats once") << "111551"
                                  << "2121" << Codes{0, 6, 7, 5, 1, 21};
    // A text shorter than three characters answers only for the positions it has: 1 offers code 0
    // and 8 offers nothing.
    QTest::newRow("short text") << "18"
                                << "0" << Codes{0};
    QTest::newRow("nothing") << "0"
                             << "0" << Codes{};
}

void tst_ModelAvailability::offeredCodes()
{
    QFETCH(QString, available);
    QFETCH(QString, custom);
    QFETCH(Codes, codes);
    QCOMPARE(ModelAvailability::offeredCodes(available, custom), codes);
}

QTEST_APPLESS_MAIN(tst_ModelAvailability)
#include "tst_ModelAvailability.moc"
