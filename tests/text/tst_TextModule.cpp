// The shared text and file rules: both CSV dialects, the byte-order mark, spreadsheet cells and the
// filling of catalogue texts.
#include "text/CsvDialect.h"
#include "text/NumberText.h"
#include "text/Placeholders.h"

#include <QtTest>

#include <cmath>

// Each slot ending in _data fills rows, and the slot of the same name without the suffix runs once
// per row.
class tst_TextModule : public QObject
{
    Q_OBJECT

private slots:
    void dialectsRoundTrip_data();
    void dialectsRoundTrip();
    void byteOrderMark();
    void spreadsheetCells_data();
    void spreadsheetCells();
    void plainQuoting();
    void placeholders_data();
    void placeholders();
    void settingValues_data();
    void settingValues();
};

void tst_TextModule::dialectsRoundTrip_data()
{
    QTest::addColumn<bool>("commaFormat");
    QTest::newRow("comma format") << true;
    QTest::newRow("semicolon format") << false;
}

// A row written in either dialect is recognised by its line and reads back to the same doubles.
void tst_TextModule::dialectsRoundTrip()
{
    QFETCH(bool, commaFormat);
    const CsvDialect dialect = CsvDialect::of(commaFormat);
    QCOMPARE(dialect.decimalComma(), !commaFormat);
    // The values cover a number with many significant digits, exponent forms at both ends, zero
    // and negatives, so that the shortest text must still read back exactly.
    const QList<double> values{12.699999809265137, -1.0, 1e-05, 0.0, 1e+16, 1013.25};
    // Date and time fill cells 0 and 1, which is why the number checks below index from 2.
    QStringList cells{QStringLiteral("2024:03:07"), QStringLiteral("09:05:03")};
    for (double v : values)
        cells << dialect.withDecimalMark(NumberText::shortest(v));
    const QString line = dialect.join(cells);
    // The dialect is detected from the line alone, with no knowledge of which format wrote it.
    const CsvDialect read = CsvDialect::ofLine(line);
    QCOMPARE(read.separator(), dialect.separator());
    const QStringList back = line.split(read.separator());
    QCOMPARE(back.size(), cells.size());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(CsvDialect::numberOf(back[2 + i]) == values[i], qPrintable(back[2 + i]));
    // Text that is not a number reads as NaN, not 0.
    QVERIFY(std::isnan(CsvDialect::numberOf(QStringLiteral("n/a"))));
    // list() rewrites a comma-separated header into the dialect's separator.
    QCOMPARE(dialect.list(QStringLiteral("Date, Time, CO2")),
             commaFormat ? QStringLiteral("Date, Time, CO2") : QStringLiteral("Date; Time; CO2"));
}

void tst_TextModule::byteOrderMark()
{
    const QByteArray text = QByteArrayLiteral("k,\xC2\xB0"
                                              "C");
    QCOMPARE(CsvDialect::Utf8Bom, QByteArray("\xEF\xBB\xBF"));
    const auto read = [](const QByteArray &bytes) {
        // fromUtf8 yields an empty optional for invalid UTF-8; the lambda turns that into a marker
        // text so that a failed QCOMPARE shows the case.
        return CsvDialect::fromUtf8(bytes).value_or(QStringLiteral("<not UTF-8>"));
    };
    // Input with and without the leading mark gives the same text.
    QCOMPARE(read(CsvDialect::Utf8Bom + text), QString::fromUtf8(text));
    QCOMPARE(read(text), QString::fromUtf8(text));
    // Only the leading mark is the file's; a second one is text.
    QCOMPARE(read(CsvDialect::Utf8Bom + CsvDialect::Utf8Bom + "x"), QString(QChar(0xFEFF)) + "x");
    // Latin-1 inside the text and at its very end.
    QCOMPARE(read("caf\xE9 au lait"), QStringLiteral("<not UTF-8>"));
    // An invalid byte as the very last byte must also be rejected, not dropped.
    QCOMPARE(read("caf\xE9"), QStringLiteral("<not UTF-8>"));
}

void tst_TextModule::spreadsheetCells_data()
{
    QTest::addColumn<bool>("commaFormat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    // Each row gives the input and the expected cell in the comma and the semicolon format; the
    // loop below turns it into two test rows.
    const struct
    {
        const char *name;
        const char *text;
        const char *comma;
        const char *semicolon;
    } rows[] = {
        {"plain text", "CO2 zero", "CO2 zero", "CO2 zero"},
        {"number", "-3.5", "-3.5", "-3,5"},
        {"signed number", "+2", "+2", "+2"},
        {"exponent", "1e-05", "1e-05", "1e-05"},
        {"text with points", "v1.2.3", "v1.2.3", "v1.2.3"},
        {"separator", "a,b;c", "\"a,b;c\"", "\"a,b;c\""},
        {"comma only", "a,b", "\"a,b\"", "a,b"},
        {"semicolon only", "a;b", "a;b", "\"a;b\""},
        {"quote", "5\" pipe", "\"5\"\" pipe\"", "\"5\"\" pipe\""},
        {"line break", "one\ntwo", "\"one\ntwo\"", "\"one\ntwo\""},
        {"carriage return", "one\rtwo", "\"one\rtwo\"", "\"one\rtwo\""},
        {"formula", "=1+2", "'=1+2", "'=1+2"},
        {"formula with separator", "=A1,B1", "\"'=A1,B1\"", "'=A1,B1"},
        {"at sign", "@SUM(A1)", "'@SUM(A1)", "'@SUM(A1)"},
        {"minus text", "-x", "'-x", "'-x"},
        {"plus text", "+cmd", "'+cmd", "'+cmd"},
        {"not finite", "-inf", "'-inf", "'-inf"},
        {"number with a space", "-3 ", "'-3 ", "'-3 "},
        {"tab lead", "\tx", "'\tx", "'\tx"},
        {"empty", "", "", ""},
    };
    // As the rows expect, a cell is quoted when it holds the format's own separator, a quote or a
    // line break. It gets a leading apostrophe when it starts with =, @, +, - or a tab and is not
    // a plain number. The apostrophe comes before quoting, so "=A1,B1" in the comma format becomes
    // "'=A1,B1" inside quotes.
    for (const auto &r : rows) {
        QTest::addRow("%s, comma", r.name) << true << QString::fromUtf8(r.text) << QString::fromUtf8(r.comma);
        QTest::addRow("%s, semicolon", r.name)
            << false << QString::fromUtf8(r.text) << QString::fromUtf8(r.semicolon);
    }
}

void tst_TextModule::spreadsheetCells()
{
    QFETCH(bool, commaFormat);
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(CsvDialect::of(commaFormat).spreadsheetCell(text), cell);
}

// Quoting alone leaves formula starts and decimal marks as they are.
void tst_TextModule::plainQuoting()
{
    const CsvDialect comma = CsvDialect::comma();
    // quoted() only adds quotes and doubles inner quotes; it leaves formula starts and decimal
    // points untouched.
    QCOMPARE(comma.quoted(QStringLiteral("=1+2")), QStringLiteral("=1+2"));
    QCOMPARE(comma.quoted(QStringLiteral("3.5")), QStringLiteral("3.5"));
    QCOMPARE(comma.quoted(QStringLiteral("link lost, retrying")), QStringLiteral("\"link lost, retrying\""));
    QCOMPARE(comma.quoted(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    // The semicolon format has no reason to quote a comma.
    QCOMPARE(CsvDialect::semicolon().quoted(QStringLiteral("a,b")), QStringLiteral("a,b"));
}

void tst_TextModule::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("complete");

    QTest::newRow("two values") << "%1 of %2" << QStringList{"a", "b"} << "a of b" << 2 << true;
    QTest::newRow("order of the text")
        << "%2 before %1" << QStringList{"a", "b"} << "b before a" << 2 << true;
    QTest::newRow("a marker twice") << "%1 and %1" << QStringList{"a"} << "a and a" << 1 << true;
    // Inserted values are not scanned again, so the value "%2" stays literal.
    QTest::newRow("values are not filled again")
        << "%1 of %2" << QStringList{"%2", "100 %"} << "%2 of 100 %" << 2 << true;
    // %0, a lone % and %% are not markers and pass through unchanged.
    QTest::newRow("percent signs that are no markers")
        << "10 % of %1, %0, %%" << QStringList{"x"} << "10 % of x, %0, %%" << 1 << true;
    QTest::newRow("no markers, no values") << "plain" << QStringList{} << "plain" << 0 << true;
    // complete is false when the number of values differs from count, or, as "a marker skipped"
    // shows, when a marker number up to count is absent from the text.
    QTest::newRow("value missing") << "%1 of %2" << QStringList{"a"} << "a of %2" << 2 << false;
    QTest::newRow("value too many") << "%1 rows" << QStringList{"a", "b"} << "a rows" << 1 << false;
    // count is the highest marker number, 3 here, not the number of distinct markers; the unused
    // value "b" is left out.
    QTest::newRow("a marker skipped") << "%1 and %3" << QStringList{"a", "b", "c"} << "a and c" << 3 << false;
    QTest::newRow("values for a text without markers")
        << "plain" << QStringList{"a"} << "plain" << 0 << false;
    QTest::newRow("marker at the end") << "rows: %" << QStringList{} << "rows: %" << 0 << true;
}

void tst_TextModule::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QString, filled);
    QFETCH(int, count);
    QFETCH(bool, complete);
    // count depends on the text alone, not on the values given.
    QCOMPARE(Placeholders::count(text), count);
    const Placeholders::Filled out = Placeholders::fill(text, values);
    QCOMPARE(out.text, filled);
    QCOMPARE(out.complete, complete);
}

void tst_TextModule::settingValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 15.0 << "15";
    QTest::newRow("fraction") << 1013.25 << "1013.25";
    // double(0.1f) is slightly above 0.1, so 12 significant digits show the float error as
    // 0.10000000149.
    QTest::newRow("float noise cut") << double(0.1f) << "0.10000000149";
    QTest::newRow("small") << 1e-05 << "1e-05";
    // 15 integer digits exceed the 12 allowed, so the exponent form is used, rounded to
    // 1.23456789012.
    QTest::newRow("beyond 12 digits") << 123456789012345.0 << "1.23456789012e+14";
    QTest::newRow("negative") << -0.5 << "-0.5";
}

// A setting's value as the logbook keeps it: the texts Qt's general notation gave before, so that stored
// entries and their export do not change.
void tst_TextModule::settingValues()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText::general12(value), text);
    // For every row both helpers must give exactly what QString::number gives in 'g' notation at
    // precision 12 and 6.
    QCOMPARE(NumberText::general12(value), QString::number(value, 'g', 12));
    QCOMPARE(NumberText::general6(value), QString::number(value, 'g', 6));
}

// No application object is created, which suits tests that need no event loop.
QTEST_APPLESS_MAIN(tst_TextModule)
#include "tst_TextModule.moc"
