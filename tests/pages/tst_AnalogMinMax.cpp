/*
 * Checks the reading of the analog min/max table and lookups in it by value key, unit code and
 * reference condition. read_analog_min_max_csv returns every semicolon-separated line as it
 * stands, header included, and AnalogMinMax looks limits up in those rows. When no usable row
 * matches, the lookup returns (-10, 60). Rows with unusable limits are passed over, and each is
 * reported as a console line containing "skipped", which the test counts through a temporary
 * stdout writer. A final test checks that the shipped table has a row for every value, condition
 * and unit code.
 */
#include "catalogue/Defines.h"
#include "catalogue/custom_print.h"
#include "pages/output/AnalogMinMax.h"

#include <QtTest>

class tst_AnalogMinMax : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void readsEveryRowWithoutHeaderHandling();
    void unreadableFileGivesNoRows();
    void shippedTableCoversEveryCombination();

private:
    QString writeTable(const QByteArray &content);
    QTemporaryDir dir;
};

namespace {
// The expected results map lookup keys onto these file names: Hs to HHV, Hi to LHV, WIs to WI and
// WIi to netWI. Conditions map as [15:0] to 15/00 and unit code 1 to MJ/m3. The two HHV 15/00 rows
// make the first-match case, and the LHV rows give three skips before 10;40 is used.
const QByteArray table = "Name;Reference;Unit;Min;Max\n"
                         "HHV;15/00;MJ/m3;20;50\n"
                         "HHV;15/00;MJ/m3;1;2\n"
                         "HHV;60/14.696;therm(U.S)/scf;0.004;0.0135\n"
                         "AFR;15/00;m³;4;14\n"
                         "Pressure;15/00;mbar;800.5;1200.25\n"
                         "Density;15/00;kg/m3;0.5\n"
                         "N2;15/00;_;low;20\n"
                         "LHV;15/00;MJ/m3;inf;50\n"
                         "LHV;15/00;MJ/m3;5;nan\n"
                         "LHV;15/00;MJ/m3;30;30\n"
                         "LHV;15/00;MJ/m3;10;40\n"
                         "WI;15/00;MJ/m3;60;10\n"
                         "netWI;15/00;MJ/m3;-inf;inf\n";
} // namespace

// Always the same file name, truncated on each call. A failed open ends the run at once.
QString tst_AnalogMinMax::writeTable(const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("AnalogMinMax.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the table");
    file.write(content);
    return path;
}

void tst_AnalogMinMax::lookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("unitCode");
    QTest::addColumn<QString>("referenceConditions");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("skipped");
    // `skipped` counts console lines; the short Density row and the non-matching cases report
    // nothing.
    QTest::newRow("first matching row wins") << "Hs" << 1 << "[15:0]" << 20.0 << 50.0 << 0;
    QTest::newRow("unit code 4 unit text") << "Hs" << 4 << "[60:14.696]" << 0.004 << 0.0135 << 0;
    QTest::newRow("non-ASCII unit") << "AFR" << 2 << "[15:0]" << 4.0 << 14.0 << 0;
    QTest::newRow("decimal limits") << "Pressure" << 2 << "[15:0]" << 800.5 << 1200.25 << 0;
    QTest::newRow("other unit: no match") << "Hs" << 2 << "[15:0]" << -10.0 << 60.0 << 0;
    QTest::newRow("other condition: no match") << "Hs" << 1 << "[0:0]" << -10.0 << 60.0 << 0;
    QTest::newRow("unknown condition") << "Hs" << 1 << "[16:3]" << -10.0 << 60.0 << 0;
    QTest::newRow("unit code out of range") << "Hs" << 5 << "[15:0]" << -10.0 << 60.0 << 0;
    QTest::newRow("unknown key") << "Viscosity" << 1 << "[15:0]" << -10.0 << 60.0 << 0;
    QTest::newRow("short row") << "Density" << 1 << "[15:0]" << -10.0 << 60.0 << 0;
    QTest::newRow("non-numeric limit") << "N2" << 1 << "[15:0]" << -10.0 << 60.0 << 1;
    QTest::newRow("infinite, nan and empty span skipped") << "Hi" << 1 << "[15:0]" << 10.0 << 40.0 << 3;
    QTest::newRow("minimum above maximum") << "WIs" << 1 << "[15:0]" << -10.0 << 60.0 << 1;
    QTest::newRow("both limits infinite") << "WIi" << 1 << "[15:0]" << -10.0 << 60.0 << 1;
}

void tst_AnalogMinMax::lookup()
{
    QFETCH(QString, key);
    QFETCH(int, unitCode);
    QFETCH(QString, referenceConditions);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, skipped);
    const AnalogMinMax analog(AnalogMinMax::read_analog_min_max_csv(writeTable(table)));
    QStringList console;
    // The lambda holds a reference to the local list, so the writer is reset right after the
    // lookup, before `console` goes out of scope.
    install_stdout_writer([&console](const QString &piece) { console.append(piece); });
    const QPair<double, double> limits = analog.get_analog_min_max(key, unitCode, referenceConditions);
    install_stdout_writer({});
    QCOMPARE(limits.first, minimum);
    QCOMPARE(limits.second, maximum);
    QCOMPARE(console.filter("skipped").size(), skipped);
}

void tst_AnalogMinMax::readsEveryRowWithoutHeaderHandling()
{
    const QList<QStringList> rows = AnalogMinMax::read_analog_min_max_csv(writeTable(table));
    // All 14 lines come back, and the header is kept as an ordinary row.
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows.first(), (QStringList{"Name", "Reference", "Unit", "Min", "Max"}));
    // The fifth line's unit reads back as the non-ASCII text it was written with.
    QCOMPARE(rows.at(4).at(2), QStringLiteral("m³"));
}

void tst_AnalogMinMax::unreadableFileGivesNoRows()
{
    const AnalogMinMax analog(
        AnalogMinMax::read_analog_min_max_csv(dir.filePath(QStringLiteral("none.csv"))));
    QVERIFY(analog.rows().isEmpty());
    // With no rows, every lookup gives the (-10, 60) fallback.
    QCOMPARE(analog.get_analog_min_max(QStringLiteral("Hs"), 1, QStringLiteral("[15:0]")),
             qMakePair(-10.0, 60.0));
}

// Every value, reference condition and unit system the device can report has its own sensible range.
void tst_AnalogMinMax::shippedTableCoversEveryCombination()
{
    // The table shipped beside the test executable under Images.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Images/AnalogMinMax.csv");
    const AnalogMinMax analog(AnalogMinMax::read_analog_min_max_csv(path));
    // Ten conditions times unit codes 1 to 4 for every output value.
    const QStringList conditions{"[0:0]",   "[15:0]",      "[25:0]",     "[15:15]",    "[20:20]",
                                 "[25:20]", "[60:14.696]", "[60:14.65]", "[60:14.73]", "[60:15.025]"};
    for (const QString &key : Defines::outputValues)
        for (const QString &condition : conditions)
            for (int unitCode = 1; unitCode <= 4; ++unitCode) {
                const QString fileRow = QStringLiteral("%1;%2;%3")
                                            .arg(AnalogMinMax::fileValueName(key),
                                                 AnalogMinMax::fileReferenceCondition(condition),
                                                 AnalogMinMax::fileUnit(key, unitCode));
                bool found = false;
                for (const QStringList &row : analog.rows())
                    found = found || row.mid(0, 3).join(QLatin1Char(';')) == fileRow;
                QVERIFY2(found, qPrintable(fileRow));
                const QPair<double, double> limits = analog.get_analog_min_max(key, unitCode, condition);
                QVERIFY2(limits.first < limits.second, qPrintable(fileRow));
            }
}

QTEST_GUILESS_MAIN(tst_AnalogMinMax)
#include "tst_AnalogMinMax.moc"
