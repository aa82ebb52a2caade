// Checks the shipped resource folder "Images": the text catalogue, read as the program reads it,
// against the keys the program translates and the way it uses their texts, and every picture against
// the size its page lays out.
#include "catalogue/CatalogueKeys.h"
#include "catalogue/Language.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QtTest>

namespace {

// The program's own list of required keys: catalogueRow gets one data row per entry, and the
// source scan is compared against it.
const QStringList &catalogueKeys = CatalogueKeys::required();

// Keys completed with their arguments, and how many arguments each takes.
const QHash<QString, int> formattedKeys = {{"ErrPass", 1},
                                           {"AboutVersion", 1},
                                           {"AboutBuild", 1},
                                           {"AboutLibraries", 1},
                                           {"ErrLevelPass", 1},
                                           {"ErrUnexpected", 1},
                                           {"InfoLogin", 2},
                                           {"InfoModbus", 1},
                                           {"WarnModbus", 2},
                                           {"ErrModbus", 1},
                                           {"ErrModbusRange", 1},
                                           {"InfoAnalog", 2},
                                           {"InfoAnalogSingle", 1},
                                           {"InfoBoostingSeconds", 1},
                                           {"InfoLogging", 1},
                                           {"InfoPlotMinMax", 2},
                                           {"ValidationFinished", 1},
                                           {"WarnNoFreshData", 1},
                                           {"CertReasonNaN", 1},
                                           {"CertReasonMalformed", 1},
                                           {"CertReasonGaps", 3},
                                           {"CertReasonTimeNotRising", 2},
                                           {"CertReasonTooShort", 2},
                                           {"CertRule", 1},
                                           {"CertMadeWith", 2},
                                           {"CertReasonTooFew", 2},
                                           {"CertPeriod", 3},
                                           {"OutputForcedEnds", 1},
                                           {"WarnOutputForcedFound", 1},
                                           {"WarnOutputForcedTool", 1},
                                           {"InfoGuidedCodes", 2},
                                           {"InfoCertificateWritten", 2},
                                           {"ErrCertificateWrite", 1},
                                           {"ErrReferenceValue", 1},
                                           {"ErrMovingAverageCount", 1},
                                           {"ErrAnalogBound", 1},
                                           {"WarnLoginChanged", 1},
                                           {"ErrConfigFileSpecial", 1},
                                           {"ErrConfigFileTooLarge", 3},
                                           {"InfoLogRowsAtClose", 2},
                                           {"ErrLogRowsLost", 1},
                                           {"LogAppendQuestion", 1},
                                           {"TrafficLegend", 1},
                                           {"InfoTrafficSaved", 1},
                                           {"ErrTrafficSave", 2},
                                           // Configuration files and the logbook.
                                           {"ErrConfigRead", 1},
                                           {"ErrConfigDeviceValue", 2},
                                           {"ErrConfigNotJson", 1},
                                           {"ErrConfigVersion", 1},
                                           {"ErrConfigFileDamaged", 1},
                                           {"ErrConfigFileWrite", 2},
                                           {"ErrConfigFileRead", 2},
                                           {"ErrConfigLevel", 1},
                                           {"ErrConfigHardware", 2},
                                           {"ErrConfigModel", 1},
                                           {"ErrConfigReadBack", 1},
                                           {"InfoConfigKept", 2},
                                           {"InfoConfigSaved", 1},
                                           {"InfoConfigDifferences", 1},
                                           {"ErrConfigLogin", 1},
                                           {"ErrConfigConnect", 1},
                                           {"InfoWriteSteps", 3},
                                           {"ConfigKeptDeviceOwnTool", 1},
                                           {"ErrConfigVersionText", 1},
                                           {"InfoConfigLoaded", 1},
                                           {"InfoLogbookExported", 1},
                                           {"ErrLogbookExport", 2},
                                           {"ErrLogbookUnavailable", 1},
                                           {"InfoLogbookDevice", 1},
                                           {"ViewerLoading", 1},
                                           {"ViewerLoaded", 3},
                                           {"ViewerSkipped", 1},
                                           {"ViewerArchived", 1},
                                           {"ViewerNoRows", 1},
                                           {"ViewerSaved", 1},
                                           {"ViewerSaveFailed", 2},

                                           // What the tool is doing.
                                           {"InfoValidationStarted", 2},
                                           {"InfoValidationMinute", 3},
                                           {"InfoValidationEnded", 1},
                                           {"ValidationTimeLeft", 1},
                                           {"ErrLostCOMPort", 2},
                                           {"ErrLostTCPPort", 2}};

// Each catalogue row is the key in column 0 followed by one text per language in columns 1 to 3,
// so a well-formed row has four cells.
constexpr int languageCount = 3;

// The folder must sit next to the test executable; the trailing slash lets callers append a bare
// file name.
QString resourceDir()
{
    return QCoreApplication::applicationDirPath() + "/Images/";
}

// Collects every %n token in the text. Sorting and dropping repeats turns "%2 of %1 (%1)" into
// ["%1", "%2"], which compares equal to expectedPlaceholders(2) whatever order or repetition the
// translation uses.
QStringList placeholdersIn(const QString &text)
{
    static const QRegularExpression placeholder("%\\d+");
    QStringList found;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    // A translation may need its placeholders in another order; each must be there.
    found.sort();
    found.removeDuplicates();
    return found;
}

// QString::arg replaces the "%1" inside "%%1" and keeps the leading "%", so n = 2 gives "%2". A
// count of 3 yields ["%1", "%2", "%3"]; a count of 0 yields an empty list, so a key with no
// arguments must have no placeholders at all.
QStringList expectedPlaceholders(int count)
{
    QStringList expected;
    for (int n = 1; n <= count; ++n)
        expected << QStringLiteral("%%1").arg(n);
    return expected;
}

// The keys that the program's sources hand to translate() as whole literals: a text, QStringLiteral or
// a QStringList of texts (a key put together from pieces is not one of them).
QSet<QString> keysTranslatedInSources()
{
    // Three alternatives. Group 1 is a QStringLiteral("key") closed by the call's own parenthesis,
    // group 2 a plain "key" literal followed directly by ")", and group 3 the body of a
    // QStringList{...}. A call with further arguments after the key, or a key containing an
    // escaped quote, matches none of them.
    static const QRegularExpression call("translate\\(\\s*(?:QStringLiteral\\(\\s*\"([^\"]+)\"\\s*\\)\\s*\\)|"
                                         "\"([^\"]+)\"\\s*\\)|QStringList\\s*\\{([^}]*)\\})");
    static const QRegularExpression literal("\"([^\"]+)\"");
    QSet<QString> keys;
    // Header and source files in these folders and all their subfolders are scanned.
    // ONX_SOURCE_DIR is a string literal pasted in front of the folder name, so the build must
    // define it.
    for (const char *folder : {"app", "ui", "device", "connection", "pages", "config", "logbook", "report"}) {
        QDirIterator files(QStringLiteral(ONX_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            for (auto uses = call.globalMatch(source); uses.hasNext();) {
                const QRegularExpressionMatch use = uses.next();
                // An empty group 3 means the single-literal form: group 1 is used if it matched,
                // otherwise group 2. For example, translate(QStringLiteral("Hs")) yields "Hs" from
                // group 1.
                if (use.capturedLength(3) == 0) {
                    keys << (use.capturedLength(1) ? use.captured(1) : use.captured(2));
                    continue;
                }
                // Every quoted item in the list body becomes a key, so
                // translate(QStringList{"Arvo", "Bexa"}) adds both Arvo and Bexa.
                for (auto items = literal.globalMatch(use.captured(3)); items.hasNext();)
                    keys << items.next().captured(1);
            }
        }
    }
    return keys;
}

} // namespace

// initTestCase fills rows and firstRowOfKey once; every later slot only reads them.
class tst_Resources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void catalogueRow_data();
    void catalogueRow();
    void catalogueFileIsWellFormed();
    void everyKeyTheCodeTranslatesIsRequired();
    void logHeaderNamesItsColumns_data();
    void logHeaderNamesItsColumns();
    void textsWrittenIntoLogCellsNeedNoQuoting();
    void textsMappedBackToChoicesAreDistinct_data();
    void textsMappedBackToChoicesAreDistinct();
    void inactiveAverageChoiceNeverContainsActiveChoice();
    void picture_data();
    void picture();

private:
    // Looks up a key's text for language 1 to 3. An absent key or an out-of-range column gives an
    // empty string rather than a failure.
    QString text(const QString &key, int language) const;

    // Every catalogue row in file order, as Language::read_csv_file returns it, duplicates
    // included.
    QList<QStringList> rows;
    // Holds only the first row seen for each key; catalogueFileIsWellFormed is where a duplicate
    // key is caught.
    QHash<QString, QStringList> firstRowOfKey;
};

void tst_Resources::initTestCase()
{
    const QString path = resourceDir() + "Languages.csv";
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    QTextCodec::ConverterState state;
    // The whole file is decoded only to count invalid UTF-8 sequences, so a single bad byte fails
    // the run before any parsing.
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QCOMPARE(state.invalidChars, 0);

    // A CatalogueError from the program's reader becomes a test failure. A failure in initTestCase
    // stops QtTest from running the remaining slots on empty data.
    try {
        rows = Language::read_csv_file(path);
    } catch (const CatalogueError &error) {
        QFAIL(error.what());
    }
    for (const QStringList &row : qAsConst(rows))
        if (!firstRowOfKey.contains(row.first()))
            firstRowOfKey.insert(row.first(), row);
}

// The required list is the code's own; a literal key used in the sources but left out of it would go
// unchecked at start and here.
void tst_Resources::everyKeyTheCodeTranslatesIsRequired()
{
    const QSet<QString> used = keysTranslatedInSources();
    // Without this floor, a scan that finds nothing would leave the unlisted list empty and pass.
    QVERIFY2(used.size() > 100, "the source scan found too few translate() calls: has the code moved?");
    QStringList unlisted;
    for (const QString &key : used)
        if (!catalogueKeys.contains(key))
            unlisted << key;
    // Sorting gives a stable failure message from the unordered set.
    unlisted.sort();
    QVERIFY2(unlisted.isEmpty(), qPrintable("translated but not required: " + unlisted.join(", ")));
}

QString tst_Resources::text(const QString &key, int language) const
{
    // Both value() calls return an empty default on a miss. Two missing keys would therefore read
    // as the same empty text in the distinctness test.
    return firstRowOfKey.value(key).value(language);
}

void tst_Resources::catalogueRow_data()
{
    QTest::addColumn<QString>("key");
    // Each data row is named after its key, so a failure names the key.
    for (const QString &key : catalogueKeys)
        QTest::newRow(qPrintable(key)) << key;
}

void tst_Resources::catalogueRow()
{
    QFETCH(QString, key);
    QVERIFY2(firstRowOfKey.contains(key), "no row for this key");
    const QStringList row = firstRowOfKey.value(key);
    // Exactly key plus three texts; extra or missing cells fail here.
    QCOMPARE(row.size(), 1 + languageCount);
    // Keys not in formattedKeys default to 0 arguments. CertPeriod, for example, takes 3, so every
    // language must hold exactly %1, %2 and %3 in some order.
    const QStringList expected = expectedPlaceholders(formattedKeys.value(key, 0));
    for (int language = 1; language <= languageCount; ++language) {
        // A blank or whitespace-only text fails, and the message gives the language column.
        QVERIFY2(!row.at(language).trimmed().isEmpty(), qPrintable(QString("language %1").arg(language)));
        QCOMPARE(placeholdersIn(row.at(language)), expected);
    }
}

// Unlike catalogueRow, this walks every row in the file, including keys not in the required list.
void tst_Resources::catalogueFileIsWellFormed()
{
    QSet<QString> seen;
    for (const QStringList &row : qAsConst(rows)) {
        const QString &key = row.first();
        QVERIFY2(!seen.contains(key), qPrintable("duplicate key " + key));
        seen.insert(key);
        QVERIFY2(row.size() == 1 + languageCount, qPrintable("wrong cell count for " + key));
        // Placeholders of formatted keys are counted in catalogueRow; here only keys taking no
        // arguments are checked, and they must hold no %n token.
        if (formattedKeys.contains(key))
            continue;
        for (int language = 1; language < row.size(); ++language)
            QVERIFY2(placeholdersIn(row.at(language)).isEmpty(), qPrintable("placeholder in " + key));
    }
}

void tst_Resources::logHeaderNamesItsColumns_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("columns");
    // The number of column names each header text must give, e.g. "Date,Time" splits into 2.
    QTest::newRow("date and time") << "LogTimeFormatComma" << 2;
    QTest::newRow("values") << "OutputValueStringComma" << 16;
    QTest::newRow("validation values") << "OutputValueStringCommaValidation" << 7;
    QTest::newRow("parameters") << "OutputParamStringComma" << 11;
    QTest::newRow("validation parameters") << "OutputParamStringCommaValidation" << 11;
    QTest::newRow("raw sensor") << "OutputVELRawString" << 17;
}

// Header texts are split on "," and turned into ";" for the semicolon format, so any other
// separator inside a column name would shift the columns.
void tst_Resources::logHeaderNamesItsColumns()
{
    QFETCH(QString, key);
    QFETCH(int, columns);
    for (int language = 1; language <= languageCount; ++language) {
        const QString header = text(key, language);
        // The message shows the whole header so the offending language text is visible.
        QVERIFY2(!header.contains(';'), qPrintable(header));
        const QStringList names = header.split(',');
        // A header with n columns has exactly n − 1 commas; one comma too many inside a name
        // shifts every later column.
        QCOMPARE(names.size(), columns);
        for (const QString &name : names)
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(header));
    }
}

// Moving-average states, model names and hardware editions are written unquoted into log cells,
// and the semicolon format turns every "." into ",".
void tst_Resources::textsWrittenIntoLogCellsNeedNoQuoting()
{
    // Fixed keys plus every required key that starts with "CM" or ends with "CM21".
    QStringList keys = {"Disabled", "Enabled", "Hourly", "Arvo", "Bexa", "Cirn", "Dulo", "ARVOCM21"};
    for (const QString &key : catalogueKeys)
        if (key.startsWith("CM") || key.endsWith("CM21"))
            keys << key;
    for (const QString &key : qAsConst(keys))
        for (int language = 1; language <= languageCount; ++language) {
            const QString cell = text(key, language);
            // A comma or semicolon would split the cell, a period would be altered by the
            // semicolon format, and a newline would break the row.
            QVERIFY2(!cell.contains(',') && !cell.contains(';') && !cell.contains('.') &&
                         !cell.contains('\n'),
                     qPrintable(key + ": " + cell));
        }
}

void tst_Resources::textsMappedBackToChoicesAreDistinct_data()
{
    QTest::addColumn<QStringList>("keys");
    // Each row is a group of keys whose texts must all differ within one language.
    QTest::newRow("4-20 mA output values")
        << QStringList{"Hs", "Hi",  "WIs", "WIi", "Density", "RelativeDensity", "Z",        "AFR", "SAFR",
                       "MN", "CO2", "H2",  "O2",  "H2S",     "Temperature",     "Pressure", "N2"};
    // Correlative models: the fixed names plus every required key starting with "CM".
    QStringList models = {"Arvo", "Bexa", "Cirn", "ARVOCM21", "ArvoCM21", "BexaCM21", "CirnCM21", "DuloCM21"};
    for (const QString &key : catalogueKeys)
        if (key.startsWith("CM"))
            models << key;
    QTest::newRow("correlative models") << models;
    QTest::newRow("moving-average states") << QStringList{"Disabled", "Enabled", "Hourly"};
    QTest::newRow("methane number models") << QStringList{"MNISO", "MNEN 16726:2015"};
    QTest::newRow("4-20 mA range") << QStringList{"Default", "Manual"};
    QTest::newRow("log formats") << QStringList{"SeparatorComma", "SeparatorSemiColon"};
    QTest::newRow("date and time source") << QStringList{"PCDateAndTime", "ManualONXDateAndTime"};
}

// The settings refresh finds a device value's text in a drop-down to select its entry.
void tst_Resources::textsMappedBackToChoicesAreDistinct()
{
    QFETCH(QStringList, keys);
    // The set is rebuilt per language, so the same text in two languages is allowed; only a clash
    // within one language fails.
    for (int language = 1; language <= languageCount; ++language) {
        QSet<QString> texts;
        for (const QString &key : qAsConst(keys)) {
            const QString shown = text(key, language);
            QVERIFY2(!texts.contains(shown), qPrintable(key + ": " + shown));
            texts.insert(shown);
        }
    }
}

// The radio group enables its count field when the checked button's text contains the "active" text.
void tst_Resources::inactiveAverageChoiceNeverContainsActiveChoice()
{
    // If ActiveMA read "active" and InactiveNoMA read "inactive", the containment would hold and
    // this test fails, because checking the inactive choice would enable the field.
    for (int language = 1; language <= languageCount; ++language)
        QVERIFY(!text("InactiveNoMA", language).contains(text("ActiveMA", language)));
}

void tst_Resources::picture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("whiteOnly");
    // One entry per shipped picture: the pixel size its page lays out and whether it must be fully
    // transparent or white wherever visible. The p0, p1 and p2 groups each hold the same five
    // kinds of picture at different sizes.
    const struct
    {
        const char *file;
        int width, height;
        bool blank, whiteOnly;
    } pictures[] = {
        {"logo_short_p0.png", 250, 210, false, false},
        {"logo_long_p0.png", 600, 280, false, false},
        {"device_p0.png", 250, 100, false, false},
        {"icon_p0.png", 64, 64, false, false},
        {"blank_p0.png", 250, 100, true, false},
        {"logo_short_p1.png", 250, 77, false, false},
        {"logo_long_p1.png", 250, 123, false, false},
        {"device_p1.png", 250, 100, false, false},
        {"icon_p1.png", 64, 64, false, false},
        {"blank_p1.png", 250, 100, true, false},
        {"logo_short_p2.png", 160, 90, false, false},
        {"logo_long_p2.png", 212, 99, false, false},
        {"device_p2.png", 160, 100, false, false},
        {"icon_p2.png", 128, 128, false, false},
        {"blank_p2.png", 160, 100, true, false},
        {"eye_white.png", 32, 32, false, true},
        {"hidden_white.png", 32, 32, false, true},
        {"circled_latin_small_letter_i_u24D8_icon_20x20_white.png", 20, 20, false, true},
        {"info_figure_en.png", 800, 484, false, false},
        {"info_figure_de.png", 800, 484, false, false},
        {"info_figure_zh.png", 800, 484, false, false},
    };
    // Rows are named after the file.
    for (const auto &p : pictures)
        QTest::newRow(p.file) << QString(p.file) << QSize(p.width, p.height) << p.blank << p.whiteOnly;
}

// Blank pictures must be fully transparent; every other picture must draw something, and the
// icons shown on the dark palette must be white wherever they are visible.
void tst_Resources::picture()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(bool, blank);
    QFETCH(bool, whiteOnly);
    // Converting to ARGB32 lets pixel() report alpha the same way for any source format. A missing
    // or unreadable file gives a null image, which fails on the next line.
    const QImage image = QImage(resourceDir() + file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), qPrintable(file));
    // The size must match exactly, not just in proportion.
    QCOMPARE(image.size(), size);

    int visible = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Only fully transparent pixels are skipped; any alpha above 0 counts as visible.
            if (qAlpha(px) == 0)
                continue;
            ++visible;
            // Only pixels more than half opaque must be white, with each channel above 200, so
            // faint anti-aliased edges may be darker.
            if (whiteOnly && qAlpha(px) > 128)
                QVERIFY2(qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) > 200,
                         qPrintable(QString("dark pixel at %1,%2").arg(x).arg(y)));
        }
    // A blank picture with even one visible pixel fails, as does a non-blank picture with none.
    if (blank)
        QCOMPARE(visible, 0);
    else
        QVERIFY(visible > 0);
}

QTEST_GUILESS_MAIN(tst_Resources)
#include "tst_Resources.moc"
