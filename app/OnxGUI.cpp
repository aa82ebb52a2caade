#include "OnxGUI.h"

#include "AboutDialog.h"
#include "WindowGeometry.h"
#include "catalogue/BrandingProfile.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ImagePath.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "catalogue/custom_print.h"
#include "catalogue/filePathLanguages.h"
#include "config/ConfigRestore.h"
#include "config/DeviceConfiguration.h"
#include "connection/CheckID.h"
#include "connection/ConnectionFrame.h"
#include "connection/KeychainCredentialStore.h"
#include "connection/RememberedLink.h"
#include "connection/RememberedPasswords.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "logbook/LogbookRecorder.h"
#include "pages/info/InfoPage.h"
#include "pages/login/LoginPage.h"
#include "pages/output/OutputNumerical.h"
#include "pages/settings/ForcedOutputBanner.h"
#include "pages/settings/ForcedOutputGuard.h"
#include "pages/settings/Menu.h"
#include "pages/validation/Validation.h"
#include "registers/RegisterMap.h"
#include "threading/InMain.h"
#include "ui/TextRedirecor.h"
#include "ui/UserActions.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QStringList tabTitleKeys{"Login", "Settings", "Output", "Validation", "Information"};
enum Tab
{
    LoginTab = 0,
    SettingsTab = 1,
    OutputTab = 2,
    ValidationTab = 3,
    InformationTab = 4
};

// The store names come from the profile tables one entry back, -1 meaning the last entry.
// A stored whole number within [low, high], or nothing.
std::optional<int> storedChoice(const QSettings &settings, const QString &key, int low, int high)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    if (!value.isValid() || !ok || number < low || number > high)
        return std::nullopt;
    return number;
}

} // namespace

QString OnxGUI::settingsOrganization(int profile)
{
    return BrandingProfile::store(profile).organization;
}

QString OnxGUI::settingsApplication(int profile)
{
    return BrandingProfile::store(profile).deviceName;
}

OnxGUI::OnxGUI(int profile, std::unique_ptr<CredentialStore> credentials, QWidget *parent)
    : QMainWindow(parent), langua(Language::instance(profile)), logos(Logos::instance(profile)),
      settings(settingsOrganization(profile), settingsApplication(profile)), client(Client::instance()),
      credentialStore(credentials ? std::move(credentials)
                                  : std::make_unique<KeychainCredentialStore>(settingsOrganization(profile),
                                                                              settingsApplication(profile)))
{
    readStoredChoices();
    buildWindow();
    restoreGeometry();
    applyWindowIcon();
    assemblePages();
    setWindowTitle(langua.translate("InterfaceTitle"));
    check_ID = std::make_unique<CheckID>(*outputNumerical);
    connect(check_ID.get(), &CheckID::my_signal, this, &OnxGUI::checking_ID);
}

OnxGUI::~OnxGUI()
{
    // The console widget dies with the window: stop feeding it first. Then stop the watcher and the pages
    // (and with them the acquisition threads) while the frame they refer to still exists.
    if (redirector)
        install_stdout_writer({});
    check_ID.reset();
    delete takeCentralWidget();
}

std::optional<int> OnxGUI::storedLanguage(int profile)
{
    const QSettings stored(settingsOrganization(profile), settingsApplication(profile));
    return storedChoice(stored, "Language", 1, 3);
}

void OnxGUI::readStoredChoices()
{
    // The first unusable value ends the reading; it and the later ones keep their defaults.
    const auto language = storedChoice(settings, "Language", 1, 3);
    if (!language)
        return;
    langua.current_language = *language;
    const auto connectionType = storedChoice(settings, "CommunicationType", 1, 2);
    if (!connectionType)
        return;
    langua.current_connection_type = *connectionType;
}

void OnxGUI::buildWindow()
{
    scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A sideways bar only when the window is narrower than any page can shrink: an empty one would
    // take a text line's height from every page of a laptop screen.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0); // every pixel of height goes to the pages
    tabs = new QTabWidget(widget);
    layout->addWidget(tabs);
    aboutButton = new QPushButton(langua.translate("About"), tabs);
    connect(aboutButton, &QPushButton::clicked, this, &OnxGUI::showAbout);
    scroll->setWidget(widget);
    setCentralWidget(scroll);
}

void OnxGUI::restoreGeometry()
{
    const QVariant size = settings.value("window size");
    const QVariant position = settings.value("window position");
    std::optional<QSize> storedSize;
    std::optional<QPoint> storedPosition;
    if (size.userType() == QMetaType::QSize)
        storedSize = size.toSize();
    if (position.userType() == QMetaType::QPoint)
        storedPosition = position.toPoint();
    QVector<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect primaryArea = primary ? primary->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int primaryHeight = primary ? primary->geometry().height() : 1080;
    const QRect fitted =
        WindowGeometry::restored(storedSize, storedPosition, areas, primaryArea, primaryHeight);
    resize(fitted.size());
    move(fitted.topLeft());
}

// The title bar and borders exist only once the window is shown: the restored contents may leave the
// frame's bottom below the screen's edge until it is moved in.
void OnxGUI::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(shownOnce, true))
        return;
    QTimer::singleShot(0, this, &OnxGUI::keepFrameOnScreen);
}

void OnxGUI::keepFrameOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen || !windowHandle() || isMaximized() || isFullScreen())
        return;
    const QRect fitted =
        WindowGeometry::framedInside(geometry(), windowHandle()->frameMargins(), screen->availableGeometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void OnxGUI::applyWindowIcon()
{
    const QIcon icon(ImagePath::instance().image_path + logos.icon_picture);
    if (!icon.isNull())
        setWindowIcon(icon);
}

void OnxGUI::showAbout()
{
    if (!about)
        about = new AboutDialog(this);
    about->update_text();
    about->open();
}

void OnxGUI::assemblePages()
{
    credentialStore->reporter = [this](const QString &problem) { reportCredentialProblem(problem); };
    remembered = std::make_unique<RememberedPasswords>(*credentialStore);
    // A store that answers later finds the frame built; one that answers at once fills the client first.
    remembered->load_into(client, [this] {
        if (connectionFrame)
            connectionFrame->fill_remembered_passwords();
    });
    connectionFrame = std::make_unique<ConnectionFrame>(client);
    RememberedLink::fill(*connectionFrame, settings);
    guard = std::make_unique<ForcedOutputGuard>(client);
    guard->followLogin(*connectionFrame);
    // Beside the tab titles, so that it shows whichever tab is open; that row has the room already, so
    // the strip coming and going moves nothing.
    // The About button sits there too: the window keeps every pixel of its height for the pages.
    auto *corner = new QWidget(tabs);
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    forcedBanner = new ForcedOutputBanner(*guard, corner);
    row->addWidget(forcedBanner);
    row->addWidget(aboutButton);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);

    loginpage = new LoginPage(client, *connectionFrame, this);
    menu = new Menu(client, *connectionFrame);
    menu->attachForcedOutputGuard(*guard);
    logbook = std::make_unique<Logbook>(
        Logbook::defaultPath(langua.name_distributor.value(langua.current_distributor),
                             langua.device_name.value(langua.current_distributor)));
    logbookRecorder = std::make_unique<LogbookRecorder>(client, *logbook);
    menu->addServiceBlocks(*logbook);
    outputNumerical = new OutputNumerical(client, *connectionFrame);
    validation = new Validation(client, *connectionFrame);
    infopage = new InfoPage(client, *connectionFrame);
    addTabs({loginpage, menu, outputNumerical, validation, infopage});

    loginpage->set_windows_instances(menu, outputNumerical, validation, infopage);
    menu->set_windows_instances(outputNumerical, loginpage, validation, infopage);
    outputNumerical->set_windows_instances(menu, loginpage, validation, infopage);
    validation->set_windows_instances(menu, loginpage, outputNumerical, infopage);
    infopage->set_windows_instances(loginpage, menu, validation, outputNumerical);
    wireSignals();
    redirectStandardOutput();
    if (!logbook->isOpen())
        custom_print(keyText(langua, "ErrLogbookUnavailable", {logbook->lastError()}));
    loginpage->show_console(menu->console()->document());
}

void OnxGUI::addTabs(const QList<QWidget *> &pages)
{
    for (int i = 0; i < pages.size(); ++i) {
        tabs->addTab(pages.at(i), langua.translate(tabTitleKeys.at(i)));
        tabs->setTabEnabled(i, i == LoginTab);
    }
}

void OnxGUI::wireSignals()
{
    connect(connectionFrame.get(), &ConnectionFrame::loginInfoSignalTabs, this, &OnxGUI::accept);
    connect(connectionFrame.get(), &ConnectionFrame::loginInfoSignalTabs, this, [this](int, bool in) {
        if (in)
            RememberedLink::store(*connectionFrame, settings);
    });
    connect(connectionFrame.get(), &ConnectionFrame::startCheckSignal, this, &OnxGUI::start_check_signal);
    connect(connectionFrame.get(), &ConnectionFrame::languageSignal, this, &OnxGUI::update_text);
    connect(validation, &Validation::validationSignal, this, &OnxGUI::activate_tabs);
    wireLogbook();
}

// What the pages report goes into the logbook; the pages know nothing of it.
void OnxGUI::wireLogbook()
{
    LogbookRecorder &recorder = *logbookRecorder;
    recorder.recorded = [page = QPointer<Menu>(menu)](const LogbookEntry &entry) {
        if (page)
            page->showLogbookEntry(entry);
    };
    connect(connectionFrame.get(), &ConnectionFrame::loginInfoSignalTabs, this,
            [this, &recorder](int level, bool in) {
                if (in && Reg::accessLevel(Reg::passwordResultFor(level))) {
                    recorder.recordLogin(level);
                    menu->learnDevice(); // the old values of the first Apply's entries
                }
                menu->refreshLogbook();
            });
    connect(connectionFrame.get(), &ConnectionFrame::deviceCheckedSignal, this,
            [&recorder](const ConnectionCheck::Found &found) {
                recorder.recordConnectionCheck(
                    found, QStringLiteral("forced before this login; taken over, released "
                                          "at logout, close, time-out or Release"));
            });
    connect(menu, &Menu::deviceRead, this, [&recorder](const DeviceConfiguration &device) {
        recorder.setKnownConfiguration(device.identity.serial, ConfigRestore::applyDictOf(device));
    });
    connect(menu, &Menu::restoreChecked, this,
            [&recorder](const QString &file, bool verified, const QStringList &notTaken) {
                recorder.recordVerification(file, verified, notTaken.join(QStringLiteral("; ")));
            });
    connect(validation, &Validation::procedureVerdict, this,
            [&recorder](const QString &procedure, bool passed) {
                recorder.recordZeroSpanVerdict(procedure, passed);
            });
    connect(validation, &Validation::validationRunEnded, this,
            [&recorder](const RunTimeline &run) { recorder.recordValidationRun(run); });
    validation->setRecordedRun([&recorder] { return recorder.lastValidationRun(); });
}

void OnxGUI::redirectStandardOutput()
{
    onMainThread = std::make_unique<InMain>();
    redirector = std::make_unique<TextRedirecor>(menu->console(), onMainThread.get());
    redirector->install();
    // Each click or key press starts an operation of the user: its lines never fold into the last ones.
    userActions = std::make_unique<UserActions>([redirect = redirector.get()] { redirect->separate(); });
    QCoreApplication::instance()->installEventFilter(userActions.get());
    for (const QString &piece : std::exchange(earlyProblems, {}))
        write_stdout(piece);
    reportMissingKeys();
}

void OnxGUI::reportMissingKeys()
{
    const QStringList missing = CatalogueKeys::missing(langua.all_key_words);
    if (!missing.isEmpty())
        custom_print(
            QStringLiteral("The text catalogue %1Languages.csv lacks %2 keys, shown as \"E!\" + key: %3")
                .arg(filePathLanguages::instance().csv_path, QString::number(missing.size()),
                     missing.join(QStringLiteral(", "))));
}

// Problems of the credential store also go to the error output: at start the console does not exist yet
// (they wait for it), and at close it is about to go.
void OnxGUI::reportCredentialProblem(const QString &problem)
{
    std::fprintf(stderr, "onx-gui: %s\n", problem.toLocal8Bit().constData());
    if (redirector)
        custom_print(problem);
    else
        earlyProblems.append(time_stamped(QTime::currentTime(), problem));
}

void OnxGUI::accept(int level, bool logged_in)
{
    loggedIn = logged_in;
    if (!logged_in) {
        for (int i = SettingsTab; i <= InformationTab; ++i)
            tabs->setTabEnabled(i, false);
        tabs->setCurrentIndex(LoginTab);
        return;
    }
    for (int i = SettingsTab; i <= InformationTab; ++i)
        tabs->setTabEnabled(i, i != ValidationTab || level == 4 || level == 5);
    tabs->setTabEnabled(SettingsTab, !validationRunning);
    tabs->setCurrentIndex(SettingsTab);
}

// A run that ends after the login did leaves the Settings tab closed.
void OnxGUI::activate_tabs(bool activate)
{
    validationRunning = !activate;
    tabs->setTabEnabled(SettingsTab, activate && loggedIn);
}

void OnxGUI::update_text()
{
    setWindowTitle(langua.translate("InterfaceTitle"));
    for (int i = 0; i < tabTitleKeys.size(); ++i)
        tabs->setTabText(i, langua.translate(tabTitleKeys.at(i)));
    aboutButton->setText(langua.translate("About"));
    if (about)
        about->update_text();
    loginpage->update_text();
    menu->update_text();
    outputNumerical->update_text();
    validation->update_text();
    infopage->update_text();
    forcedBanner->update_text();
}

void OnxGUI::start_check_signal(bool start)
{
    if (start)
        check_ID->start();
    else
        check_ID->stop();
}

// The device answering is no longer the one logged in to: back to the login, without the signals of a
// logout, so the other pages keep their state.
void OnxGUI::checking_ID(bool flag)
{
    if (flag)
        return;
    accept(0, false);
    connectionFrame->login.identity_lost();
    loginpage->updateLoginInfo(langua.translate("InfoNotLogin"));
}

// The remembered passwords may take the store a while (2 s at most): the window stays until it has
// answered and then closes itself.
void OnxGUI::closeEvent(QCloseEvent *event)
{
    if (passwordStore == PasswordStore::NotStarted) {
        validation->stopAtClose();
        guard->release();
        settings.setValue("window size", size());
        settings.setValue("window position", pos());
        storePasswords();
    }
    if (passwordStore == PasswordStore::Pending) {
        event->ignore();
        return;
    }
    outputNumerical->stopDistribution();
    reportLogRowsAtClose(client.flushLog());
    settings.setValue("Language", langua.current_language.load());
    settings.setValue("CommunicationType", langua.current_connection_type.load());
    settings.sync();
    event->accept();
}

// The console dies with the window: where the waiting log rows went goes to standard error and a
// dialog, and rows no file took are printed there in full.
void OnxGUI::reportLogRowsAtClose(const MeasurementLogger::Flushed &flushed)
{
    if (flushed.nothingLeft())
        return;
    QStringList lines;
    if (flushed.divertedRows > 0)
        lines << keyText(langua, "InfoLogRowsAtClose",
                         {QString::number(flushed.divertedRows),
                          QDir::toNativeSeparators(flushed.fallbackFiles.join(QStringLiteral(", ")))});
    if (!flushed.lostRows.isEmpty())
        lines << keyText(langua, "ErrLogRowsLost", {QString::number(flushed.lostRows.size())});
    QTextStream err(stderr);
    for (const QString &line : lines + flushed.lostRows)
        err << line << '\n';
    err.flush();
    QMessageBox::warning(this, langua.translate("LogRowsAtCloseTitle"), lines.join('\n'));
}

void OnxGUI::storePasswords()
{
    passwordStore = PasswordStore::Storing;
    remembered->store_from(client, [this](bool) {
        const bool answeredLater = passwordStore == PasswordStore::Pending;
        passwordStore = PasswordStore::Stored;
        if (answeredLater)
            close();
    });
    if (passwordStore == PasswordStore::Storing)
        passwordStore = PasswordStore::Pending;
}
