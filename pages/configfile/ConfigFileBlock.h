#pragma once
// The "Configuration file" block of the Settings page: save the device's configuration to a file,
// compare a file with the device or two files, and load a file into the configuration form (restore or
// clone). Loading fills the form through loadIntoForm; after the form's Apply, formApplied reads the
// configuration back and shows "verified" or each value that did not take. The block itself is one row
// of buttons and a message line; tables open in a window of their own, so the page stays short. Device
// reads run off the GUI thread (BackgroundRead); everything else is main thread.
#include "config/ConfigRestore.h"
#include "device/SettingsList.h"

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <optional>

class Client;
class Language;
class LoginSequence;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QTableWidget;

class ConfigFileBlock : public QGroupBox
{
    Q_OBJECT
public:
    explicit ConfigFileBlock(Client &client, QWidget *parent = nullptr);

    void update_text();
    // Run after the configuration form's Apply has written; does nothing unless a file was loaded.
    void formApplied();
    // Reads the device's configuration without showing anything; the result comes as deviceRead.
    void learnDevice();
    // A file loaded into the form belongs to the login of the press: once it has ended, the form is
    // left alone. Without it, every load fills the form.
    void followLogin(const LoginSequence &sequence) { login = &sequence; }

    // File dialogs; tests replace them. An empty path means cancelled.
    std::function<QString(const QString &suggested)> askSavePath;
    std::function<QString(const QString &title)> askOpenPath;

    QPushButton *saveButton = nullptr;
    QPushButton *compareButton = nullptr;
    QPushButton *compareFilesButton = nullptr;
    QPushButton *loadButton = nullptr;
    QCheckBox *includeAddress = nullptr;
    QCheckBox *includeSerial = nullptr;
    QLabel *messageLabel = nullptr;
    QDialog *resultWindow = nullptr; // the table and a copy of the message
    QLabel *resultMessage = nullptr;
    QTableWidget *table = nullptr;

signals:
    // The snapshot to fill the form with, and the values in it that differ from the device.
    void loadIntoForm(const SettingsList &snapshot, const QStringList &changedKeys);
    // A restore's read-back: verified, or the values that did not take (one text per value).
    void restoreChecked(const QString &file, bool verified, const QStringList &notTaken);
    // A device read or read-back has finished and its result is shown.
    void idle();
    // A fresh read of the device's configuration (save, compare, load, learnDevice).
    void deviceRead(const DeviceConfiguration &config);

private:
    void geometry();
    void control();
    void appearance();
    void on_saveButton_clicked();
    void on_compareButton_clicked();
    void on_compareFilesButton_clicked();
    void on_loadButton_clicked();
    // Reads the device off the GUI thread; `use` runs in the GUI thread with a good read.
    void readDevice(const std::function<void(const DeviceConfiguration &)> &use);
    void saveFile(const DeviceConfiguration &config);
    void showComparison(const ConfigComparison &comparison, const QString &left, const QString &right);
    void setBusy(bool busy);
    void showMessage(const QString &text);
    void showRows(const QString &left, const QString &right, const std::vector<ConfigRow> &identity,
                  const std::vector<ConfigRow> &rows);
    std::optional<DeviceConfiguration> openFile(const QString &titleKey);
    void loadPlan(const QString &name, const DeviceConfiguration &file, const RestoreResult &result);

    Client &client;
    Language &langua;
    const LoginSequence *login = nullptr;
    struct Pending
    {
        QString fileName;
        DeviceConfiguration file;
        RestoreResult result;
    };
    std::optional<Pending> pending;
};
