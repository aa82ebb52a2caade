#pragma once
// The "Logbook" view of the Settings page: the connected device's history, newest first, filtered by
// kind, exported as CSV in the comma or the semicolon format. It reads the logbook a page at a time in
// the main thread (a local database: a page costs a few milliseconds however long the logbook), and
// only while it is shown: what happens meanwhile marks it stale, and showing it reads the newest page
// again. Main thread.
#include "logbook/LogbookEntry.h"

#include <QGroupBox>

#include <functional>

class Client;
class Language;
class Logbook;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class LogbookModel;

class LogbookView : public QGroupBox
{
    Q_OBJECT
public:
    LogbookView(Logbook &logbook, Client &client, QWidget *parent = nullptr);
    // Detaches the table first: hiding it at destruction asks the model for texts this view gives.
    ~LogbookView() override;

    // Shows the entries of the device the client is connected to, now or, while hidden, once shown.
    void refresh();
    // A new entry: put on top while shown.
    void add(const LogbookEntry &entry);
    void update_text();

    // The export file dialog; tests replace it. An empty path means cancelled.
    std::function<QString()> askExportPath;

    QComboBox *kindFilter = nullptr;
    QComboBox *formatDropDown = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *messageLabel = nullptr;
    QTableView *table = nullptr;
    LogbookModel *model = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void on_exportButton_clicked();
    QString kind() const;
    void reload();
    QString cellText(const LogbookEntry &e, int column) const;

    Logbook &logbook;
    Client &client;
    Language &langua;
    bool stale = true;
};
