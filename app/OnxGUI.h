#pragma once
// The one top-level window: a scroll area around the five tabs, the settings store, the tab gating
// by access level, and the console redirection. Main thread only.
#include "connection/CredentialStore.h"
#include "device/MeasurementLogger.h"

#include <QMainWindow>
#include <QSettings>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class AboutDialog;
class QTabWidget;
class CheckID;
class Client;
class ConnectionFrame;
class ForcedOutputBanner;
class ForcedOutputGuard;
class InMain;
class InfoPage;
class Language;
class LoginPage;
class Logbook;
class LogbookRecorder;
class Logos;
class Menu;
class OutputNumerical;
class RememberedPasswords;
class TextRedirecor;
class UserActions;
class Validation;

class OnxGUI : public QMainWindow
{
    Q_OBJECT
public:
    // Throws CatalogueError when the text catalogue cannot be read. `credentials` holds the remembered
    // passwords; none means the platform's protected store.
    explicit OnxGUI(int profile, std::unique_ptr<CredentialStore> credentials = {},
                    QWidget *parent = nullptr);
    ~OnxGUI() override;

    static QString settingsOrganization(int profile);
    static QString settingsApplication(int profile);
    // The language the user chose last (1..3), from the settings store.
    static std::optional<int> storedLanguage(int profile);

    void accept(int level, bool logged_in);
    void activate_tabs(bool activate);
    void update_text();
    void start_check_signal(bool start);
    void checking_ID(bool flag);

    QTabWidget *tabWidget() const { return tabs; }
    ConnectionFrame *connection() const { return connectionFrame.get(); }
    LoginPage *loginPage() const { return loginpage; }
    Menu *settingsPage() const { return menu; }
    ForcedOutputGuard *outputGuard() const { return guard.get(); }
    QPushButton *aboutButtonWidget() const { return aboutButton; }
    // Made at the first press of the About button.
    AboutDialog *aboutDialog() const { return about; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void readStoredChoices();
    void buildWindow();
    void restoreGeometry();
    void keepFrameOnScreen();
    void applyWindowIcon();
    void showAbout();
    void assemblePages();
    void addTabs(const QList<QWidget *> &pages);
    void wireSignals();
    void wireLogbook();
    void redirectStandardOutput();
    void reportCredentialProblem(const QString &problem);
    void reportMissingKeys();
    void storePasswords();
    void reportLogRowsAtClose(const MeasurementLogger::Flushed &flushed);

    Language &langua;
    Logos &logos;
    QSettings settings;
    QScrollArea *scroll = nullptr;
    QWidget *widget = nullptr;
    QTabWidget *tabs = nullptr;
    QPushButton *aboutButton = nullptr;
    AboutDialog *about = nullptr;
    Client &client;
    std::unique_ptr<CredentialStore> credentialStore;
    std::unique_ptr<RememberedPasswords> remembered;
    // Before the connection frame: its signals reach the recorder until the frame is gone.
    std::unique_ptr<Logbook> logbook;
    std::unique_ptr<LogbookRecorder> logbookRecorder;
    // The frame is shown by the login page but shared by all pages, so the window owns it.
    std::unique_ptr<ConnectionFrame> connectionFrame;
    // Counts the 4-20 mA output as forced while a test holds it; released at logout and window close.
    std::unique_ptr<ForcedOutputGuard> guard;
    ForcedOutputBanner *forcedBanner = nullptr;
    LoginPage *loginpage = nullptr;
    Menu *menu = nullptr;
    OutputNumerical *outputNumerical = nullptr;
    Validation *validation = nullptr;
    InfoPage *infopage = nullptr;
    std::unique_ptr<InMain> onMainThread;
    std::unique_ptr<TextRedirecor> redirector;
    std::unique_ptr<UserActions> userActions; // feeds the redirector: goes first
    std::unique_ptr<CheckID> check_ID;
    // Tab gating state: the Settings tab opens only to a logged-in user and never during a validation run.
    bool loggedIn = false;
    bool validationRunning = false;
    bool shownOnce = false;
    QStringList earlyProblems; // console lines written before the console existed
    // The store of the remembered passwords at close: Pending while its answer is awaited.
    enum class PasswordStore
    {
        NotStarted,
        Storing,
        Pending,
        Stored
    } passwordStore = PasswordStore::NotStarted;
};
