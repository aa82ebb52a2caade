// Catalogue parsing and lookup, branding names, single instances and the shared definitions.
#include "catalogue/CatalogueKeys.h"
#include "catalogue/Defines.h"
#include "catalogue/ImagePath.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "catalogue/custom_print.h"
#include "catalogue/filePathLanguages.h"

#include "tests/support/TestCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using Rows = QList<QStringList>;
// Rows of cells, the shape that read_csv_file returns, declared so it can serve as a data column.
Q_DECLARE_METATYPE(Rows)

namespace {

// Each row covers one case of the reader: a comment line, a blank and a whitespace-only line,
// quoted cells holding a comma and doubled quotes, a duplicated key, the Names row that profiles
// rewrite, two hardware-model keys, and rows that are short of a language cell or blank in one.
const QByteArray fixture = "# key,English,Deutsch,Chinese\n"
                           "\n"
                           "Login,Login,Anmelden,登录\n"
                           "   \n"
                           "Quoted,\"a, b\", c ,\"say \"\"hi\"\"\"\n"
                           "Dup,first,erst,一\n"
                           "Dup,second,zweit,二\n"
                           "Names,Orvessa SA builds the Veldrin™ On-X,Orvessa SA baut das Veldrin™ On-X,x\n"
                           "ARVOCM21,Arvo model 21,Arvo Modell 21,x\n"
                           "BexaCM21,Bexa model 21,Bexa Modell 21,x\n"
                           "EnglishOnly,only English\n"
                           "BlankGerman,English,,中文\n";

// Collects every piece sent to the console writer while it lives, and installs an empty writer
// when it is destroyed so that later tests are not caught.
class Captured
{
public:
    Captured()
    {
        install_stdout_writer([this](const QString &text) { pieces.append(text); });
    }
    ~Captured() { install_stdout_writer({}); }
    QStringList pieces; // written under the output lock, read after the writes
};

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readCsv_data();
    void readCsv();
    void readCsvMissingFile();
    void missingKeysAreListedInOrder();

    void translate_data();
    void translate();
    void translateList();
    void hardwareNamePlaceholder();
    void unknownProfileReportsOnConsole();
    void keyTextNamesMismatchedPlaceholders();

    void concurrentLanguageAndHardwareName();

    void singleInstances();
    void languageSingleInstance();
    void logoNames_data();
    void logoNames();

    void unitText_data();
    void unitText();
    void parallelListsMatch();

private:
    QTemporaryDir dir;
    QString catalogue;
};

void TestCatalogue::initTestCase()
{
    QVERIFY(dir.isValid());
    // Every test below that uses catalogue reads this one fixture file from the temporary folder.
    catalogue = writeCatalogue(dir, fixture);
}

void TestCatalogue::readCsv_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Rows>("rows");

    // The comment row, the empty line, the row of bare commas and the row of only spaces and a
    // comma all vanish, leaving just k,v.
    QTest::newRow("comment and empty rows skipped")
        << QByteArray("#c,x\n\n,,\n  ,\nk,v\n") << Rows{{"k", "v"}};
    QTest::newRow("quoted comma is one cell") << QByteArray("k,\"a, b\",c\n") << Rows{{"k", "a, b", "c"}};
    // Leading spaces of a cell are dropped and trailing ones kept: " one two " becomes "one two ".
    QTest::newRow("space after comma dropped, others kept")
        << QByteArray("k, one two ,  x\n") << Rows{{"k", "one two ", "x"}};
    QTest::newRow("quoted cell after a space") << QByteArray("k, \"a,b\"\n") << Rows{{"k", "a,b"}};
    QTest::newRow("doubled quote is a quote")
        << QByteArray("k,\"say \"\"hi\"\"\"\n") << Rows{{"k", "say \"hi\""}};
    // A quote opens a quoted cell only at the cell's start; in mid-cell it stays literal.
    QTest::newRow("quote inside a plain cell is text")
        << QByteArray("k,5\" pipe\n") << Rows{{"k", "5\" pipe"}};
    QTest::newRow("line break inside quotes")
        << QByteArray("k,\"line1\nline2\",z\n") << Rows{{"k", "line1\nline2", "z"}};
    QTest::newRow("CRLF and no final line end") << QByteArray("a,1\r\nb,2") << Rows{{"a", "1"}, {"b", "2"}};
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBFk,\xC2\xB0"
                                                              "C,\xE7\x99\xBB\n")
                                                << Rows{{"k", "°C", "登"}};
    // Empty cells inside a kept row, including a trailing one, stay as empty strings, unlike a row
    // that holds nothing else.
    QTest::newRow("empty cells kept inside a row") << QByteArray("k,,x,\n") << Rows{{"k", "", "x", ""}};
}

void TestCatalogue::readCsv()
{
    QFETCH(QByteArray, content);
    QFETCH(Rows, rows);
    QTemporaryDir local;
    QCOMPARE(Language::read_csv_file(writeCatalogue(local, content)), rows);
}

void TestCatalogue::readCsvMissingFile()
{
    const QString missing = dir.filePath("nowhere/Languages.csv");
    // Both the static reader and the constructor throw CatalogueError for a missing file, and the
    // message names the path.
    QVERIFY_EXCEPTION_THROWN(Language::read_csv_file(missing), CatalogueError);
    try {
        Language language(0, missing);
        QFAIL("a missing catalogue must not build a Language");
    } catch (const CatalogueError &error) {
        QVERIFY2(QString(error.what()).contains(missing), error.what());
    }
}

void TestCatalogue::missingKeysAreListedInOrder()
{
    QStringList present = CatalogueKeys::required();
    QVERIFY(CatalogueKeys::missing(present).isEmpty());
    present.removeAll("STATUS");
    present.removeAll("10Minutes");
    present.append("NotAKeyOfOurs");
    // The extra unknown key is ignored; only required keys absent from the list are reported.
    QCOMPARE(CatalogueKeys::missing(present), (QStringList{"10Minutes", "STATUS"}));
}

void TestCatalogue::translate_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // Column 1 of the fixture is English, 2 German and 3 Chinese; index 0 holds the key.
    QTest::newRow("German cell") << 0 << 2 << "Login"
                                 << "Anmelden";
    QTest::newRow("Chinese cell") << 0 << 3 << "Login"
                                  << "登录";
    QTest::newRow("quoted comma") << 0 << 1 << "Quoted"
                                  << "a, b";
    QTest::newRow("leading space dropped") << 0 << 2 << "Quoted"
                                           << "c ";
    QTest::newRow("first of duplicate keys") << 0 << 2 << "Dup"
                                             << "erst";
    // A key that is not found comes back as E! followed by the key.
    QTest::newRow("missing key") << 0 << 1 << "Nope"
                                 << "E!Nope";
    QTest::newRow("keys are case sensitive") << 0 << 1 << "login"
                                             << "E!login";
    QTest::newRow("comment row is no key") << 0 << 1 << "# key"
                                           << "E!# key";
    // Missing or blank language cells give the same E! marker, never an empty string or another
    // language's text.
    QTest::newRow("row without the language cell") << 0 << 2 << "EnglishOnly"
                                                   << "E!EnglishOnly";
    QTest::newRow("blank cell counts as missing") << 0 << 2 << "BlankGerman"
                                                  << "E!BlankGerman";
    // Index 4 is past the three language columns.
    QTest::newRow("language out of range") << 0 << 4 << "Login"
                                           << "E!Login";
    QTest::newRow("profile 0 keeps its names") << 0 << 1 << "Names"
                                               << "Orvessa SA builds the Veldrin™ On-X";
    // Profiles 1 and 2 rewrite the company and product names inside the text of profile 0's row.
    QTest::newRow("profile 1 names") << 1 << 1 << "Names"
                                     << "Dravik builds the KLT 5";
    QTest::newRow("profile 2 names, German") << 2 << 2 << "Names"
                                             << "PMR baut das PMR On-X";
}

void TestCatalogue::translate()
{
    QFETCH(int, profile);
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    Language catalogueOf(profile, catalogue);
    catalogueOf.current_language = language;
    QCOMPARE(catalogueOf.translate(key), text);
}

void TestCatalogue::translateList()
{
    Language language(1, catalogue);
    language.current_language = 2;
    // A list is translated item by item with the same markers, and an empty list stays empty.
    QCOMPARE(language.translate(QStringList{"Login", "Missing", "Names"}),
             (QStringList{"Anmelden", "E!Missing", "Dravik baut das KLT 5"}));
    QCOMPARE(language.translate(QStringList{}), QStringList{});
    // all_key_words keeps file order and duplicates, so Dup appears twice even though lookup uses
    // only the first.
    QCOMPARE(language.all_key_words.first(), QString("Login"));
    QCOMPARE(language.all_key_words.count("Dup"), 2);
}

void TestCatalogue::hardwareNamePlaceholder()
{
    Language language(0, catalogue);
    // The placeholder is replaced by the current hardware name before lookup, and every occurrence
    // is replaced, as the last line shows.
    QCOMPARE(language.ParseKeyword("$HW_NAME$CM21"), QString("ARVOCM21"));
    QCOMPARE(language.translate("$HW_NAME$CM21"), QString("Arvo model 21"));
    language.setHardwareName(Defines::hardwareModels[1]);
    QCOMPARE(language.translate("$HW_NAME$CM21"), QString("Bexa model 21"));
    language.setHardwareName("Dulo");
    // An unknown name builds a key the catalogue lacks, so the E! marker carries the substituted
    // key.
    QCOMPARE(language.translate("$HW_NAME$CM21"), QString("E!DuloCM21"));
    QCOMPARE(language.ParseKeyword("$HW_NAME$/$HW_NAME$"), QString("Dulo/Dulo"));
}

void TestCatalogue::unknownProfileReportsOnConsole()
{
    Language language(7, catalogue);
    Captured console;
    // An unknown profile gives Ex! markers and one console report per translate call, not per key:
    // two calls, three keys, two pieces.
    QCOMPARE(language.translate("Login"), QString("Ex!Login"));
    QCOMPARE(language.translate(QStringList{"Login", "Dup"}), (QStringList{"Ex!Login", "Ex!Dup"}));
    QCOMPARE(console.pieces.size(), 2);
    QVERIFY2(console.pieces.first().contains("profile 7"), qPrintable(console.pieces.first()));
}

// A translation that lost a placeholder is named with its key; a missing key keeps its arguments.
void TestCatalogue::keyTextNamesMismatchedPlaceholders()
{
    QTemporaryDir local;
    Language language(0, writeCatalogue(local, "Pair,%1 of %2,%1 von %2,%1 / %2\n"
                                               "Lost,%1 of,%1 von,%1\n"));
    Captured console;
    // An argument that itself reads %1 is inserted as text and not substituted again.
    QCOMPARE(keyText(language, "Pair", {"3", "%1"}), QString("3 of %1"));
    // A missing key has its arguments appended after the marker, separated by spaces, and reports
    // nothing.
    QCOMPARE(keyText(language, "Missing", {"a", "b"}), QString("E!Missing a b"));
    QVERIFY2(console.pieces.isEmpty(), qPrintable(console.pieces.join('|')));
    // Lost has only %1, so the second argument is dropped and the key is reported; a single
    // argument for Pair leaves %2 in place and is reported too.
    QCOMPARE(keyText(language, "Lost", {"3", "4"}), QString("3 of"));
    QCOMPARE(keyText(language, "Pair", {"3"}), QString("3 of %2"));
    QCOMPARE(console.pieces.size(), 2);
    QVERIFY2(console.pieces[0].contains("Lost"), qPrintable(console.pieces[0]));
    QVERIFY2(console.pieces[1].contains("Pair"), qPrintable(console.pieces[1]));
}

// Run under ThreadSanitizer this also proves the reads and writes race-free.
void TestCatalogue::concurrentLanguageAndHardwareName()
{
    Language language(0, catalogue);
    // The four pairs of name and language the writer can leave behind; a read that mixed a
    // half-set state would give text outside this list.
    const QStringList allowed{"Arvo model 21", "Bexa model 21", "Arvo Modell 21", "Bexa Modell 21"};
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            language.setHardwareName(i % 2 ? "Bexa" : "ARVO");
            language.current_language = 1 + i % 2;
        }
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            for (int i = 0; i < 3000; ++i)
                if (!allowed.contains(language.translate("$HW_NAME$CM21")))
                    ++bad;
        });
    for (auto &reader : readers)
        reader.join();
    // Stop is set only after both readers are done, so the writer keeps changing state during
    // every read.
    stop = true;
    writer.join();
    QCOMPARE(bad.load(), 0);
}

void TestCatalogue::singleInstances()
{
    // The profile of the first call is kept; later arguments are ignored and the same object is
    // returned.
    Logos &first = Logos::instance(1);
    QCOMPARE(&Logos::instance(2), &first);
    QCOMPARE(&Logos::instance(), &first);
    QCOMPARE(first.profile, 1);

    const QString folder = QCoreApplication::applicationDirPath() + "/Images" + QDir::separator();
    QCOMPARE(&ImagePath::instance(), &ImagePath::instance());
    QCOMPARE(ImagePath::instance().image_path, folder);
    QCOMPARE(ImagePath::instance().of("x.png"), folder + "x.png");
    QCOMPARE(&filePathLanguages::instance(), &filePathLanguages::instance());
    QCOMPARE(filePathLanguages::instance().csv_path, folder);
}

void TestCatalogue::languageSingleInstance()
{
    const QString shipped = filePathLanguages::instance().csv_path + "Languages.csv";
    // Language::instance with no path reads the shipped catalogue, so the test is skipped when
    // there is none.
    if (!QFileInfo::exists(shipped))
        QSKIP("no catalogue in the resource folder beside the test yet");
    Language &first = Language::instance(1);
    QCOMPARE(&Language::instance(2), &first);
    // A later path is ignored, just like a later profile.
    QCOMPARE(&Language::instance(0, catalogue), &first);
    QCOMPARE(first.current_distributor, 1);
    QVERIFY(!first.rows.isEmpty());
}

void TestCatalogue::logoNames_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("0") << 0
                       << QStringList{"logo_short_p0.png", "logo_long_p0.png", "device_p0.png", "icon_p0.png",
                                      "blank_p0.png"};
    QTest::newRow("1") << 1
                       << QStringList{"logo_short_p1.png", "logo_long_p1.png", "device_p1.png", "icon_p1.png",
                                      "blank_p1.png"};
    QTest::newRow("2") << 2
                       << QStringList{"logo_short_p2.png", "logo_long_p2.png", "device_p2.png", "icon_p2.png",
                                      "blank_p2.png"};
    // Profiles past 2 get empty names and a console report, while the known profiles report
    // nothing.
    QTest::newRow("unknown profile: no pictures") << 3 << QStringList{"", "", "", "", ""};
}

void TestCatalogue::logoNames()
{
    QFETCH(int, profile);
    QFETCH(QStringList, names);
    Captured console;
    const Logos logos(profile);
    QCOMPARE((QStringList{logos.short_company_logo, logos.long_company_logo, logos.device_picture,
                          logos.icon_picture, logos.blank_image}),
             names);
    QCOMPARE(console.pieces.isEmpty(), profile <= 2);
}

void TestCatalogue::unitText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("unit");
    // The first column is the index of the output value and the second the unit system, 1 to 4.
    QTest::newRow("Hs, metric MJ") << 0 << 1 << "MJ/m³";
    QTest::newRow("WIi, kWh") << 3 << 2 << "KWh/m³";
    QTest::newRow("Density, imperial") << 4 << 3 << "lb/scf";
    QTest::newRow("Z has no unit") << 6 << 4 << "";
    QTest::newRow("AFR") << 7 << 1 << "m³";
    QTest::newRow("CO2") << 9 << 3 << "mol %";
    QTest::newRow("H2S") << 13 << 2 << "ppm";
    QTest::newRow("Temperature, therm system") << 14 << 4 << "°F";
    QTest::newRow("Pressure, metric") << 15 << 1 << "mbar";
    // Unit systems outside 1 to 4, and value 16, give an empty unit.
    QTest::newRow("unit system 0") << 0 << 0 << "";
    QTest::newRow("unit system 5") << 0 << 5 << "";
    QTest::newRow("value 16") << 16 << 1 << "";
}

void TestCatalogue::unitText()
{
    QFETCH(int, value);
    QFETCH(int, system);
    QFETCH(QString, unit);
    QCOMPARE(Defines::unitText(value, system), unit);
}

void TestCatalogue::parallelListsMatch()
{
    // outputDecimalPrint and unitsVal are read at the same indexes as outputValues, so their sizes
    // must match.
    QCOMPARE(Defines::outputDecimalPrint.size(), Defines::outputValues.size());
    QCOMPARE(Defines::unitsVal.size(), Defines::outputValues.size());
    for (const QStringList &row : Defines::units)
        QCOMPARE(row.size(), 10);
    QCOMPARE(Defines::outputParams.at(18), QString("VeldrinOnxSerialNumber"));
    // The models entry keeps its $HW_NAME$ placeholder, which translate replaces with the current
    // hardware name.
    QCOMPARE(Defines::models.at(21), QString("$HW_NAME$CM21"));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
