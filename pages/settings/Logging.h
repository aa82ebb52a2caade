#pragma once
// The "DataLogging" block of the Settings page: the log file, its number format and averaging period,
// and the button that starts and stops recording. It only sets the client's logging state; the
// distribution thread writes the rows. File name, period and format are handed over before the
// logging flag, so the first pass that sees the flag also sees them. Main thread.
#include "pages/common/LogFileDialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Client;
class DropDownLabel;
class Language;
class QGroupBox;
class QLineEdit;
class QPushButton;

class Logging : public QWidget
{
    Q_OBJECT
public:
    // Asks for the file to log to: parent, dialog title, the name it starts at; empty when cancelled.
    using SaveDialog = std::function<QString(QWidget *, const QString &, const QString &)>;

    explicit Logging(Client &client, QWidget *parent = nullptr);

    void on_startLoggingButton_clicked();
    void update_text();
    // The idle or logging look, after the client's logging flag.
    void show_logging_state();
    // Replaces the save-file dialog (tests).
    void set_save_dialog(SaveDialog dialog);
    // Replaces the question asked before appending to an existing file (tests).
    void set_append_question(LogFileDialog::AppendQuestion question);

    // The file offered at start for a branding profile.
    static QString defaultFileName(int profile);

    Client &client;
    Language &langua;
    QString saveFile;
    QGroupBox *group = nullptr;
    QLineEdit *saveFileDialog = nullptr;
    QPushButton *startLoggingButton = nullptr;
    DropDownLabel *loggingFormatDropDownLabel = nullptr;
    DropDownLabel *loggingGranularityDropDownLabel = nullptr;
    static const QStringList granularityKeys;
    static const QList<int> logging_granularity;
    bool comma_period = true;

private:
    void geometry();
    void control();
    void appearance();
    // Each button that changes its text keeps the width of its widest one.
    void fitButtonTexts();
    void startLogging(const QString &path);
    void setLoggingLook(bool logging);
    static void refill(DropDownLabel *dropDown, const QString &title, const QStringList &entries);

    SaveDialog saveDialog;
    LogFileDialog::AppendQuestion appendQuestion;
};
