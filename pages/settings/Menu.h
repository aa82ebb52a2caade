#pragma once
// The Settings tab: a header with the login line, the device configuration form, the logging and boost
// blocks, and the debug console that the program's standard output is written into, with the link's
// diagnostics beside it. It enables the controls by the access level of the last login; the main
// window gates the tab itself. Main thread.
#include "pages/common/SiblingPages.h"

#include <QWidget>

class Boosting;
class ConfigFileBlock;
class Logbook;
class LogbookView;
struct LogbookEntry;
class LogViewer;
class QDialog;
class QPushButton;
class Client;
class ConnectionFrame;
class DebugWindow;
struct DeviceConfiguration;
class ForcedOutputGuard;
class Language;
class LinkPanel;
class Logging;
class Logos;
class PageHeader;
class QGridLayout;
class QLabel;
class QTextEdit;
class SetupFrame;

class Menu : public QWidget
{
    Q_OBJECT
public:
    Menu(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);

    void set_windows_instances(QWidget *outputNumerical, QWidget *loginpage, QWidget *validation,
                               QWidget *infopage);
    void updateLoginInfo(const QString &text);
    // The flag is not consulted: the failure values of a login (111, 222, 333) enable like a high level
    // while the main window keeps the tab off.
    void activate(int level, bool logged_in);
    // Adds the configuration-file block below the boost block, beside it a button that opens the
    // logbook view in a window of its own, and fills the form from a loaded file. Called once by the
    // main window, which wires the logbook's recording.
    void addServiceBlocks(Logbook &logbook);
    // The texts of every block after a language change (the service blocks once they are added).
    void update_text();
    // The 4-20 mA calibration block follows the output guard's forced state.
    void attachForcedOutputGuard(ForcedOutputGuard &guard);
    // After a login with an access level: the device's configuration as the first Apply's logbook
    // entries compare against. Nothing before addServiceBlocks.
    void learnDevice();
    void refreshLogbook();
    void showLogbookEntry(const LogbookEntry &entry);
    // Where the program's standard output is written.
    QTextEdit *console() const { return debugOutput; }

    Client &client;
    ConnectionFrame &connectionFrame;
    Language &langua;
    Logos &logos;
    PageHeader *header = nullptr;
    QLabel *loginInfoLabel = nullptr;
    QLabel *logoLabel = nullptr;
    QLabel *onxLabel = nullptr;
    Logging *logging = nullptr;
    Boosting *boostButton = nullptr;
    SetupFrame *setupFrame = nullptr;
    QTextEdit *debugOutput = nullptr;
    DebugWindow *debugWindow = nullptr;
    LinkPanel *linkPanel = nullptr;        // beside the console
    ConfigFileBlock *configFile = nullptr; // none until addServiceBlocks
    LogbookView *logbookView = nullptr;    // inside logbookWindow
    QPushButton *logbookButton = nullptr;
    QDialog *logbookWindow = nullptr;
    QPushButton *viewerButton = nullptr; // the log viewer, on the current log file when there is one
    LogViewer *viewer = nullptr;

signals:
    // Passed on from the configuration-file block.
    void deviceRead(const DeviceConfiguration &device);
    void restoreChecked(const QString &file, bool verified, const QStringList &notTaken);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void activateForm(int level);
    void update_service_text();

    QGridLayout *grid = nullptr;
    SiblingPages otherPages;
};
