#pragma once
// The "Logbook" view of the Settings page: the connected device's history, newest first, filtered by
// kind, exported as CSV in the comma or the semicolon format. Reads the logbook in the main thread (a
// local database, a few milliseconds). Main thread.
#include <QGroupBox>

#include <functional>

class Client;
class Language;
class Logbook;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class LogbookView : public QGroupBox
{
    Q_OBJECT
public:
    LogbookView(Logbook &logbook, Client &client, QWidget *parent = nullptr);

    // Shows the entries of the device the client is connected to.
    void refresh();
    void update_text();

    // The export file dialog; tests replace it. An empty path means cancelled.
    std::function<QString()> askExportPath;

    QComboBox *kindFilter = nullptr;
    QComboBox *formatDropDown = nullptr;
    QPushButton *exportButton = nullptr;
    QLabel *messageLabel = nullptr;
    QTableWidget *table = nullptr;

private:
    void geometry();
    void control();
    void appearance();
    void on_exportButton_clicked();
    QString kind() const;

    Logbook &logbook;
    Client &client;
    Language &langua;
};
