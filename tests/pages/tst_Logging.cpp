// The logging block over a private client, with the save dialog replaced: what a start hands the client,
// the idle and logging looks, stop and cancel, the default file per profile, and a language change in
// the middle of a recording.
#include "catalogue/Language.h"
#include "device/Client.h"
#include "pages/settings/Logging.h"
#include "tests/support/ConsoleCapture.h"
#include "ui/DropDownLabel.h"
#include "ui/MyQComboBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Translates a key in the current language, so the expected texts follow any language change.
QString text(const char *key)
{
    return Language::instance().translate(QString::fromLatin1(key));
}

// A logging block whose save dialog answers from a list and remembers what it was asked.
struct Block
{
    // Replaces both user questions with lambdas. The save dialog records its title and start path
    // and hands out the queued answers, returning an empty string once the queue runs dry, which
    // the tests treat as a cancel. The append question records the path and returns appendAnswer.
    Block()
    {
        logging.set_save_dialog([this](QWidget *owner, const QString &title, const QString &start) {
            asked << QStringList{title, start};
            dialogOwner = owner;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        logging.set_append_question([this](QWidget *, const QString &path) {
            appendAsked << path;
            return appendAnswer;
        });
    }
    // Format index 0 is comma and index 1 is semicolon; Logging maps the granularity indexes to
    // seconds, as the start data rows show.
    void choose(int format, int granularity)
    {
        logging.loggingFormatDropDownLabel->dropDown->setCurrentIndex(format);
        logging.loggingGranularityDropDownLabel->dropDown->setCurrentIndex(granularity);
    }
    void press() { logging.startLoggingButton->click(); }
    // Idle means the start text on the button and both choices editable; recording, below, is the
    // exact opposite.
    bool idle() const
    {
        return logging.startLoggingButton->text() == text("StartLogging") &&
               logging.loggingFormatDropDownLabel->isEnabled() &&
               logging.loggingGranularityDropDownLabel->isEnabled();
    }
    bool recording() const
    {
        return logging.startLoggingButton->text() == text("StopLogging") &&
               !logging.loggingFormatDropDownLabel->isEnabled() &&
               !logging.loggingGranularityDropDownLabel->isEnabled();
    }

    // Declared before logging, so that the client already exists when Logging takes it in its
    // constructor.
    Client client{Language::instance()};
    Logging logging{client};
    QStringList answers;
    QList<QStringList> asked;
    QWidget *dialogOwner = nullptr;
    QStringList appendAsked;
    bool appendAnswer = false;
};

} // namespace

class tst_Logging : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Language::instance().current_language = 1; }

    void defaultFileFollowsTheProfile_data();
    void defaultFileFollowsTheProfile();
    void startsIdleWithTheProfilesFile();
    void startHandsTheChoicesToTheClient_data();
    void startHandsTheChoicesToTheClient();
    void secondPressStopsAndKeepsThePath();
    void cancelledDialogChangesNothing();
    void nameWithoutEndingGetsCsv();
    void existingFileIsAppendedOnlyWhenAgreed_data();
    void existingFileIsAppendedOnlyWhenAgreed();
    void languageChangeKeepsARecordingAsItIs();
    void lookFollowsTheClientsFlag();
};

void tst_Logging::defaultFileFollowsTheProfile_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("file");
    // Profile 2 has no file name of its own and falls back to the name used for profile 0.
    QTest::newRow("profile 0") << 0 << "Veldrin_On-X.csv";
    QTest::newRow("profile 1") << 1 << "KLT5.csv";
    QTest::newRow("profile 2, no entry") << 2 << "Veldrin_On-X.csv";
}

void tst_Logging::defaultFileFollowsTheProfile()
{
    QFETCH(int, profile);
    QFETCH(QString, file);
    QCOMPARE(Logging::defaultFileName(profile), file);
}

void tst_Logging::startsIdleWithTheProfilesFile()
{
    Block b;
    QVERIFY(b.idle());
    QCOMPARE(b.logging.saveFileDialog->text(), QStringLiteral("Veldrin_On-X.csv"));
    QVERIFY(b.logging.saveFileDialog->isReadOnly());
    QCOMPARE(b.logging.group->title(), text("DataLogging"));
    // Nine granularity choices, from 1 s at index 0 to 3600 s at index 8.
    QCOMPARE(b.logging.loggingGranularityDropDownLabel->dropDown->count(), 9);
    QCOMPARE(b.logging.loggingFormatDropDownLabel->dropDown->itemText(1), text("SeparatorSemiColon"));
    QVERIFY(!b.client.get_is_logging());
}

void tst_Logging::startHandsTheChoicesToTheClient_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("granularity");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<int>("seconds");
    // Granularity index to seconds, as traced by these rows: 0 → 1, 4 → 300, 6 → 900, 8 → 3600.
    // Format index 0 gives comma true, and index 1 gives false.
    QTest::newRow("semicolon, 5 minutes") << 1 << 4 << false << 300;
    QTest::newRow("comma, 1 second") << 0 << 0 << true << 1;
    QTest::newRow("comma, 60 minutes") << 0 << 8 << true << 3600;
    QTest::newRow("semicolon, 15 minutes") << 1 << 6 << false << 900;
}

void tst_Logging::startHandsTheChoicesToTheClient()
{
    QFETCH(int, format);
    QFETCH(int, granularity);
    QFETCH(bool, comma);
    QFETCH(int, seconds);
    Block b;
    // Captures console output, so the InfoLogging message with the chosen path can be checked.
    ConsoleCapture console;
    b.choose(format, granularity);
    b.answers << QStringLiteral("/tmp/run/day1.csv");
    b.press();

    // The dialog is asked once, with the current default file as both title and start path, and
    // the logging widget as its owner.
    QCOMPARE(b.asked, (QList<QStringList>{{"Veldrin_On-X.csv", "Veldrin_On-X.csv"}}));
    QCOMPARE(b.dialogOwner, &b.logging);
    QVERIFY(b.client.get_is_logging());
    QCOMPARE(b.client.get_log_file_name(), QStringLiteral("/tmp/run/day1.csv"));
    QCOMPARE(b.client.get_log_format(), comma);
    QCOMPARE(b.client.get_log_granularity(), seconds);
    // comma_period on the block mirrors the format handed to the client.
    QCOMPARE(b.logging.comma_period, comma);
    QVERIFY(b.recording());
    QCOMPARE(b.logging.saveFileDialog->text(), QStringLiteral("/tmp/run/day1.csv"));
    QVERIFY(console.mentions(text("InfoLogging").arg("/tmp/run/day1.csv")));
}

void tst_Logging::secondPressStopsAndKeepsThePath()
{
    Block b;
    b.choose(1, 4);
    b.answers << QStringLiteral("/tmp/run/day1.csv");
    b.press();
    // The second press stops logging without asking anything, and the line edit keeps the last
    // path, which becomes the start path of the next dialog.
    b.press();
    QVERIFY(!b.client.get_is_logging());
    QVERIFY(b.idle());
    QCOMPARE(b.asked.size(), 1); // stopping asks for nothing
    QCOMPARE(b.logging.saveFileDialog->text(), QStringLiteral("/tmp/run/day1.csv"));

    // The next start offers the same file again.
    b.answers << QStringLiteral("/tmp/run/day2.csv");
    b.press();
    QCOMPARE(b.asked.last(), (QStringList{"/tmp/run/day1.csv", "/tmp/run/day1.csv"}));
    QCOMPARE(b.client.get_log_file_name(), QStringLiteral("/tmp/run/day2.csv"));
    QVERIFY(b.recording());
}

void tst_Logging::cancelledDialogChangesNothing()
{
    Block b;
    b.choose(1, 4);
    b.press(); // the dialog answers nothing: cancelled
    QCOMPARE(b.asked.size(), 1);
    QVERIFY(b.idle());
    QVERIFY(!b.client.get_is_logging());
    // The client keeps its defaults, comma true and 1 s, although semicolon and 300 s were chosen:
    // the choices reach the client only on a confirmed start.
    QCOMPARE(b.client.get_log_file_name(), QString());
    QCOMPARE(b.client.get_log_format(), true);
    QCOMPARE(b.client.get_log_granularity(), 1);
    QCOMPARE(b.logging.saveFileDialog->text(), QStringLiteral("Veldrin_On-X.csv"));
    QCOMPARE(b.logging.saveFile, QStringLiteral("Veldrin_On-X.csv"));
}

void tst_Logging::nameWithoutEndingGetsCsv()
{
    Block b;
    b.answers << QStringLiteral("/tmp/run/plant") << QStringLiteral("/tmp/run/PLANT.CSV");
    b.press();
    // A name without an ending gets .csv, while an existing ending is recognised regardless of
    // case and left as typed.
    QCOMPARE(b.client.get_log_file_name(), QStringLiteral("/tmp/run/plant.csv"));
    // Stops, then starts again, taking the second queued answer.
    b.press();
    b.press();
    QCOMPARE(b.client.get_log_file_name(), QStringLiteral("/tmp/run/PLANT.CSV"));
}

// The rows are appended, never replacing a file: an existing one is used only when the user agrees.
void tst_Logging::existingFileIsAppendedOnlyWhenAgreed_data()
{
    QTest::addColumn<QString>("existing"); // in the temporary folder; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");
    QTest::newRow("new file") << ""
                              << "day.csv" << false << false << true;
    QTest::newRow("existing, append") << "day.csv"
                                      << "day.csv" << true << true << true;
    QTest::newRow("existing, declined") << "day.csv"
                                        << "day.csv" << false << true << false;
    // This row types day, which becomes day.csv once the ending is added, so the question is asked
    // about that completed, existing path.
    QTest::newRow("ending added, then existing") << "day.csv"
                                                 << "day" << false << true << false;
}

void tst_Logging::existingFileIsAppendedOnlyWhenAgreed()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(bool, agree);
    QFETCH(bool, asked);
    QFETCH(bool, started);
    // Each row gets a fresh folder, so a file made by one row never exists in a later one.
    QTemporaryDir dir;
    const QString path = dir.filePath("day.csv");
    if (!existing.isEmpty()) {
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Eleven bytes: six for header, three for row and two newlines, which is the size the
        // final check expects.
        QVERIFY(file.write("header\nrow\n") > 0);
    }
    Block b;
    b.appendAnswer = agree;
    b.answers << dir.filePath(typed);
    b.press();
    // The question comes only for an existing file, and it names the full path after the ending
    // has been added.
    QCOMPARE(b.appendAsked, asked ? QStringList{path} : QStringList());
    QCOMPARE(b.client.get_is_logging(), started);
    QCOMPARE(b.client.get_log_file_name(), started ? path : QString());
    QCOMPARE(b.recording(), started);
    if (!existing.isEmpty())
        QCOMPARE(QFileInfo(path).size(), qint64(11)); // never emptied
}

void tst_Logging::languageChangeKeepsARecordingAsItIs()
{
    Block b;
    b.choose(1, 6);
    b.answers << QStringLiteral("/tmp/run/day1.csv");
    b.press();
    Language::instance().current_language = 2;
    b.logging.update_text();
    // Everything is read in language 2 before the language is set back, and the checks run only
    // afterwards. A failing check therefore cannot leave language 2 behind for later tests, which
    // matters because this class has no per-test reset.
    const bool german =
        b.recording() && b.logging.group->title() == text("DataLogging") &&
        b.logging.loggingFormatDropDownLabel->label->text() == text("LoggingFormat") &&
        b.logging.loggingGranularityDropDownLabel->dropDown->currentText() == text("15Minutes");
    const int format = b.logging.loggingFormatDropDownLabel->dropDown->currentIndex();
    Language::instance().current_language = 1;
    QVERIFY(german);
    // The format choice survives update_text at semicolon, index 1.
    QCOMPARE(format, 1);
    QCOMPARE(b.client.get_log_granularity(), 900);
}

void tst_Logging::lookFollowsTheClientsFlag()
{
    Block b;
    b.answers << QStringLiteral("/tmp/run/day1.csv");
    b.press();
    b.client.set_is_logging(false); // a logout stops logging in the client
    // show_logging_state takes its look from the client's flag alone, whatever the block did last.
    b.logging.show_logging_state();
    QVERIFY(b.idle());
    b.client.set_is_logging(true); // still on in the client (the identity watch leaves it)
    b.logging.show_logging_state();
    QVERIFY(b.recording());
}

QTEST_MAIN(tst_Logging)
#include "tst_Logging.moc"
