/*
 * Feeds IdentityCounter one serial per record and records each answer as 1 or 0. Going by the
 * rows, every serial that differs from the one before it, the first record included, adds to a run
 * of changes. The fourth change in a row returns false and starts the run afresh, and a repeated
 * serial clears the run.
 */
#include "IdentityCounter.h"

#include <QtTest>

class tst_IdentityCounter : public QObject
{
    Q_OBJECT
private slots:
    void flags_data();
    void flags();
};

void tst_IdentityCounter::flags_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("flags"); // one character per record: 1 true, 0 false
    QTest::newRow("one change then steady") << QStringList{"A", "A", "B", "B"} << "1111";
    QTest::newRow("fourth change in a row trips") << QStringList{"A", "A", "B", "C", "D", "E", "E"}
                                                  << "1111101";
    // A, B and C are changes one to three and read 1; D is the fourth and reads 0; E then opens a
    // new run.
    QTest::newRow("first record counts as a change") << QStringList{"A", "B", "C", "D", "E"} << "11101";
    QTest::newRow("counter restarts after a trip") << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"}
                                                   << "11101110";
    QTest::newRow("a repeat resets the count") << QStringList{"A", "B", "C", "C", "D", "E", "F"} << "1111111";
}

void tst_IdentityCounter::flags()
{
    QFETCH(QStringList, serials);
    QFETCH(QString, flags);
    IdentityCounter counter;
    QString seen;
    for (const QString &serial : serials)
        seen += counter.next(serial) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(seen, flags);
}

QTEST_APPLESS_MAIN(tst_IdentityCounter)
#include "tst_IdentityCounter.moc"
