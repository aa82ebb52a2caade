/*
 * Builds the logging block (a read-only field with the log file, drop-downs for number format and
 * averaging period, and a start/stop button) and turns presses of that button into client
 * settings. A press while the client logs only clears its flag. Otherwise the injected save dialog
 * picks a file, the name gets the .csv ending, LogFileDialog::mayUse decides whether it may be
 * used, and startLogging hands everything over. The button text and the drop-downs' enabled state
 * follow the client's flag through setLoggingLook, so update_text and show_logging_state can bring
 * them back in step at any time.
 */
#include "Logging.h"

#include "SettingsSection.h"
#include "catalogue/BrandingProfile.h"
#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "pages/common/LogFileDialog.h"
#include "ui/DropDownLabel.h"
#include "ui/MyQComboBox.h"
#include "ui/SharedFont.h"
#include "ui/sleep_x_msec.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The order carries meaning: comma_period is true only when entry 0 is chosen, and startLogging
// passes that flag to set_log_format.
const QStringList formatKeys{"SeparatorComma", "SeparatorSemiColon"};
const QString csvEnding = QStringLiteral(".csv");

// The log files are CSV files by name too: the raw-sensor companion and the continuation files are
// named after the ".csv" ending.
QString withCsvEnding(const QString &path)
{
    // Case is ignored: "run.CSV" stays as it is, "run" becomes "run.csv" and "run.txt" becomes
    // "run.txt.csv".
    return path.endsWith(csvEnding, Qt::CaseInsensitive) ? path : path + csvEnding;
}

} // namespace

// Parallel to logging_granularity: the key at each index names the period whose seconds sit at the
// same index, so both lists must keep the same length and order.
const QStringList Logging::granularityKeys{"1Second",   "1Minute",   "2Minutes",  "3Minutes", "5Minutes",
                                           "10Minutes", "15Minutes", "30Minutes", "60Minutes"};
// Seconds per averaging period; for example the fifth entry, "5Minutes", is 300.
const QList<int> Logging::logging_granularity{1, 60, 120, 180, 300, 600, 900, 1800, 3600};

Logging::Logging(Client &sharedClient, QWidget *parent)
    : QWidget(parent), client(sharedClient), langua(Language::instance()),
      saveFile(defaultFileName(Logos::instance().profile)), saveDialog(LogFileDialog::askFile),
      appendQuestion(LogFileDialog::askAppend)
{
    geometry();
    control();
    appearance();
    fitButtonTexts();
}

QString Logging::defaultFileName(int profile)
{
    const BrandingProfile *branding = BrandingProfile::find(profile);
    // An unknown profile gets the log file name of profile 0.
    return (branding ? branding : BrandingProfile::find(0))->logFileName;
}

void Logging::geometry()
{
    group = settings_section(this);
    saveFileDialog = new QLineEdit(saveFile, group);
    saveFileDialog->setReadOnly(true);
    startLoggingButton = new QPushButton(group);
    loggingFormatDropDownLabel =
        new DropDownLabel(langua.translate(QStringLiteral("LoggingFormat")), langua.translate(formatKeys),
                          group, false, true, QStringLiteral("InfoLoggingPopup"));
    loggingGranularityDropDownLabel = new DropDownLabel(
        langua.translate(QStringLiteral("LoggingGranularity")), langua.translate(granularityKeys), group,
        false, true, QStringLiteral("InfoLogGranularity"));
}

void Logging::control()
{
    connect(startLoggingButton, &QPushButton::clicked, this, &Logging::on_startLoggingButton_clicked);
    group->setTitle(langua.translate(QStringLiteral("DataLogging")));
    // The block starts in the idle look whatever the client's flag is; show_logging_state brings
    // it in step later.
    setLoggingLook(false);
}

void Logging::fitButtonTexts()
{
    fit_text_size(startLoggingButton, langua.translate(QStringList{"StartLogging", "StopLogging"}));
}

void Logging::appearance()
{
    startLoggingButton->setStyleSheet(Defines::activeButtonStyle);
    startLoggingButton->setFont(shared_font());
    saveFileDialog->setFont(shared_font());
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(saveFileDialog, 0, 0, Qt::AlignBottom);
    grid->addWidget(loggingFormatDropDownLabel, 0, 1);
    grid->addWidget(loggingGranularityDropDownLabel, 0, 2);
    grid->addWidget(startLoggingButton, 0, 3, Qt::AlignBottom);
    grid->setColumnStretch(0, 2);
    for (int column = 1; column <= 3; ++column)
        grid->setColumnStretch(column, 1);
}

void Logging::set_save_dialog(SaveDialog dialog)
{
    saveDialog = std::move(dialog);
}

void Logging::set_append_question(LogFileDialog::AppendQuestion question)
{
    appendQuestion = std::move(question);
}

void Logging::on_startLoggingButton_clicked()
{
    // Stopping keeps the file name and the drop-down choices, so the next start offers the same
    // file.
    if (client.get_is_logging()) {
        client.set_is_logging(false);
        setLoggingLook(false);
        return;
    }
    const QString chosen = saveDialog(this, saveFile, saveFile);
    // An empty answer means cancelled, so nothing changes and logging stays off.
    if (chosen.isEmpty())
        return;
    // Asked after the ending is added: that is the file the rows go to.
    const QString path = withCsvEnding(chosen);
    if (LogFileDialog::mayUse(this, path, appendQuestion))
        startLogging(path);
}

// The flag comes last: the distribution thread may write as soon as it sees it.
void Logging::startLogging(const QString &path)
{
    saveFile = path;
    client.set_log_file_name(path);
    print_file_written(keyText(langua, QStringLiteral("InfoLogging"), {QDir::toNativeSeparators(path)}),
                       path);
    saveFileDialog->setText(path);
    comma_period = loggingFormatDropDownLabel->dropDown->currentIndex() == 0;
    client.set_log_granularity(
        logging_granularity.value(loggingGranularityDropDownLabel->dropDown->currentIndex(), 1));
    client.set_log_format(comma_period);
    setLoggingLook(true);
    client.set_is_logging(true);
}

void Logging::show_logging_state()
{
    setLoggingLook(client.get_is_logging());
}

void Logging::setLoggingLook(bool logging)
{
    startLoggingButton->setText(
        langua.translate(logging ? QStringLiteral("StopLogging") : QStringLiteral("StartLogging")));
    loggingFormatDropDownLabel->setEnabled(!logging);
    loggingGranularityDropDownLabel->setEnabled(!logging);
}

void Logging::update_text()
{
    group->setTitle(langua.translate(QStringLiteral("DataLogging")));
    refill(loggingFormatDropDownLabel, langua.translate(QStringLiteral("LoggingFormat")),
           langua.translate(formatKeys));
    refill(loggingGranularityDropDownLabel, langua.translate(QStringLiteral("LoggingGranularity")),
           langua.translate(granularityKeys));
    fitButtonTexts();
    show_logging_state();
}

// The entries are the same list in the new language, so the choice in force stays selected.
void Logging::refill(DropDownLabel *dropDown, const QString &title, const QStringList &entries)
{
    dropDown->label->setText(title);
    // The index is read before clear(), which resets it, and is set back once the translated
    // entries are in.
    const int chosen = dropDown->dropDown->currentIndex();
    dropDown->dropDown->clear();
    dropDown->dropDown->addItems(entries);
    dropDown->dropDown->setCurrentIndex(chosen);
}
