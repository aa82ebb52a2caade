// Main window: stored settings with their defaults and fallbacks, tab gating, store names.
#include "app/AboutDialog.h"
#include "app/OnxGUI.h"
#include "app/WindowGeometry.h"
#include "catalogue/Language.h"
#include "connection/ConnectionFrame.h"
#include "connection/MemoryCredentialStore.h"
#include "device/Client.h"
#include "pages/common/PageHeader.h"
#include "pages/diagnostics/LinkPanel.h"
#include "pages/diagnostics/TrafficWindow.h"
#include "pages/info/InfoPage.h"
#include "pages/login/LoginPage.h"
#include "pages/output/OutputNumerical.h"
#include "pages/settings/Boosting.h"
#include "pages/settings/Logging.h"
#include "pages/settings/Menu.h"
#include "pages/settings/SetupFrame.h"
#include "pages/validation/Validation.h"
#include "tests/support/IsolatedSettings.h"
#include "ui/ConsolePane.h"
#include "ui/DebugWindow.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"
#include "version/BuildVersion.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

// A store that reports a problem as the keychain does when the session bus is gone.
class UnreachableStore : public MemoryCredentialStore
{
public:
    // Reports the problem first, then answers with no entries, so the window gets no passwords and
    // the message must still reach the console.
    void load(Loaded done) override
    {
        report("Credential store: test bus is down");
        done({});
    }
};

// A store that answers a while after each call, as the keychain does.
class SlowStore : public MemoryCredentialStore
{
public:
    using MemoryCredentialStore::MemoryCredentialStore;
    // Defers the base load by 100 ms, so the window's constructor returns before any remembered
    // password arrives.
    void load(Loaded done) override
    {
        later([this, done] { MemoryCredentialStore::load(done); });
    }
    // Defers the write by 100 ms, so a close has to wait for the store's answer.
    void store(const QString &gui, const QString &level0, Stored done) override
    {
        later([this, gui, level0, done] { MemoryCredentialStore::store(gui, level0, done); });
    }

private:
    // With the member object as context, a pending call is dropped if the store is destroyed
    // before the timer fires, so it never runs on a destroyed store.
    void later(std::function<void()> call) { QTimer::singleShot(100, &context, std::move(call)); }
    QObject context;
};

// The client's passwords as no login and no store has set them.
void forgetPasswords()
{
    // The Client is a singleton shared by every test, so passwords left by a login or a store
    // would carry into the next window. This resets both to the same value.
    Client::instance().raw_GUI_password.set(QStringLiteral(" "));
    Client::instance().raw_level0_password.set(QStringLiteral(" "));
}

} // namespace

// Each test builds its own OnxGUI on profile 0 and gives it a credential store. The test then
// reads what the window put into the shared Language and Client singletons and into profile 0's
// stored settings.
class tst_OnxGUI : public QObject
{
    Q_OBJECT
    IsolatedSettings settings;

    // Opens a new QSettings on profile 0's store, under the same names the window uses. A fresh
    // object on each call means a read after a window has gone sees what that window wrote when it
    // closed.
    std::unique_ptr<QSettings> stored()
    {
        return std::make_unique<QSettings>(OnxGUI::settingsOrganization(0), OnxGUI::settingsApplication(0));
    }

    // The least height of each page and of the parts of the tallest one: the tab widget needs the most
    // any page needs.
    static QString heightsOf(const QTabWidget *tabs)
    {
        // This text serves only as a failure message. Each page is listed as "page i:h", followed
        // by the direct children of the tallest page with their class names and least heights, for
        // example "page 0:480 page 1:712 QGroupBox:300".
        QStringList parts;
        const QWidget *tallest = tabs->widget(0);
        for (int i = 0; i < tabs->count(); ++i) {
            const QWidget *page = tabs->widget(i);
            parts << QString("page %1:%2").arg(i).arg(page->minimumSizeHint().height());
            // Only a strictly taller page replaces the current one, so on a tie the page with the
            // lower index stays the tallest.
            if (page->minimumSizeHint().height() > tallest->minimumSizeHint().height())
                tallest = page;
        }
        for (const QWidget *part : tallest->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            parts << QString("%1:%2")
                         .arg(part->metaObject()->className())
                         .arg(part->minimumSizeHint().height());
        return parts.join(' ');
    }

    // The geometry a window takes when no usable stored size and position exist. It is computed
    // from the primary screen's available area and its full height, so the tests compare against
    // the same rule the window uses.
    static QRect firstRunGeometry()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return WindowGeometry::fallback(screen->availableGeometry(), screen->geometry().height());
    }

    // Puts the Language singleton back to the values the first-run test expects: language 1 and
    // connection type 2. The singleton outlives every window, so a test that changes it would
    // otherwise leak into the next.
    void resetChoices()
    {
        Language::instance().current_language = 1;
        Language::instance().current_connection_type = 2;
    }

private slots:
    // Every test builds a window, and the window reads its texts from the catalogue file beside
    // the binary, so without that file the whole suite is skipped rather than failed.
    void initTestCase()
    {
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/Images/Languages.csv"))
            QSKIP("the catalogue is not beside the test binary");
    }

    // Runs before each test. It empties profile 0's stored settings and resets the shared choices,
    // so each window starts as on a first run.
    void init()
    {
        stored()->clear();
        resetChoices();
    }

    // Each profile index has its own organization and application names, so different profiles
    // keep separate stored settings.
    void storeNamesFollowTheProfileTable()
    {
        QCOMPARE(OnxGUI::settingsOrganization(0), QString("PMR"));
        QCOMPARE(OnxGUI::settingsApplication(0), QString("PMR On-X"));
        QCOMPARE(OnxGUI::settingsOrganization(1), QString("Orvessa SA"));
        QCOMPARE(OnxGUI::settingsApplication(2), QString("KLT 5"));
    }

    // With nothing stored, the choices keep their defaults and the window takes the fallback
    // geometry. Of the five tabs, only Login (index 0) can be used before a login.
    void firstRunUsesTheDefaults()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(Language::instance().current_language.load(), 1);
        QCOMPARE(Language::instance().current_connection_type.load(), 2);
        QCOMPARE(QRect(window.pos(), window.size()), firstRunGeometry());
        QCOMPARE(window.tabWidget()->count(), 5);
        for (int i = 1; i < 5; ++i)
            QVERIFY(!window.tabWidget()->isTabEnabled(i));
        QVERIFY(window.tabWidget()->isTabEnabled(0));
    }

    void storedChoicesAreRestored()
    {
        stored()->setValue("Language", 2);
        stored()->setValue("CommunicationType", 1);
        stored()->setValue("window size", QSize(700, 500));
        stored()->setValue("window position", QPoint(70, 80));
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(Language::instance().current_language.load(), 2);
        QCOMPARE(Language::instance().current_connection_type.load(), 1);
        QCOMPARE(window.size(), QSize(700, 500));
        QCOMPARE(window.pos(), QPoint(70, 80));
    }

    // An unusable language discards the stored connection too. In the first two rows, connection 1
    // was stored but 2 is expected. An unusable or absent connection keeps a good language, as 3
    // and 2 show.
    void unusableStoredValuesFallBack_data()
    {
        QTest::addColumn<QVariant>("language");
        QTest::addColumn<QVariant>("connection");
        QTest::addColumn<int>("expectedLanguage");
        QTest::addColumn<int>("expectedConnection");
        QTest::newRow("language not a number") << QVariant("deutsch") << QVariant(1) << 1 << 2;
        QTest::newRow("language out of range") << QVariant(9) << QVariant(1) << 1 << 2;
        QTest::newRow("connection not a number") << QVariant(3) << QVariant("tcp") << 3 << 2;
        QTest::newRow("connection missing") << QVariant(2) << QVariant() << 2 << 2;
    }
    void unusableStoredValuesFallBack()
    {
        QFETCH(QVariant, language);
        QFETCH(QVariant, connection);
        QFETCH(int, expectedLanguage);
        QFETCH(int, expectedConnection);
        stored()->setValue("Language", language);
        // An invalid QVariant marks the row where the key must be absent, so nothing is written
        // rather than an empty value.
        if (connection.isValid())
            stored()->setValue("CommunicationType", connection);
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(Language::instance().current_language.load(), expectedLanguage);
        QCOMPARE(Language::instance().current_connection_type.load(), expectedConnection);
    }

    // A stored size without a stored position is not used at all: the window takes the whole
    // fallback geometry.
    void sizeWithoutPositionGivesTheDefaultGeometry()
    {
        stored()->setValue("window size", QSize(600, 400));
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(QRect(window.pos(), window.size()), firstRunGeometry());
    }

    // A size and position far beyond any screen are replaced by the fallback, and the window must
    // then lie wholly inside the available area.
    void damagedGeometryOpensAVisibleWindow()
    {
        stored()->setValue("window size", QSize(100000, 100000));
        stored()->setValue("window position", QPoint(90000, 90000));
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(QRect(window.pos(), window.size()), firstRunGeometry());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window.geometry()));
    }

    // Whatever size the window had before its first show, once shown its frame lies on the screen.
    void firstShowKeepsTheFrameOnScreen()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Starts 40 px inside the top-left corner and reaches 300 px past the right and bottom
        // edges, so the window is wider and taller than the area. Showing it must move or shrink
        // its frame, and QTRY waits for that to settle.
        window.setGeometry(area.adjusted(40, 40, 300, 300));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(area.contains(window.frameGeometry()));
    }

    // A laptop screen less its task bar and title bar: no page makes the window scroll, and the main
    // controls are in view without scrolling: the Login button, the configuration form's Apply, the Output
    // tab's values and graph, the validation's Start button.
    void pagesFitASmallLaptopScreen()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents(); // the first show fits the window to the 800 × 600 offscreen screen
        // 768 less 40 for a task bar and 30 for a title bar gives a 1366 × 698 window.
        window.resize(1366, 768 - 40 - 30);
        QCoreApplication::processEvents();
        // The whole central area scrolls as one, so a page too big for the window shows up as a
        // scroll widget bigger than the viewport.
        auto *scroll = qobject_cast<QScrollArea *>(window.centralWidget());
        QVERIFY(scroll);
        const QRect view = scroll->viewport()->rect();
        // Whole, unclipped by the window's or a page's own scroll area.
        auto inView = [](const QWidget *w) {
            // Walks up the parents, moving the rectangle into each parent's coordinates and
            // clipping it to that parent. If any ancestor cuts part of it off, the size shrinks.
            // For example, a 100 px high widget at y 650 in a 698 px parent keeps only 48 px, and
            // the check fails.
            QRect shown = w->rect();
            for (const QWidget *at = w; at->parentWidget(); at = at->parentWidget())
                shown = shown.translated(at->pos()) & at->parentWidget()->rect();
            return shown.size() == w->size();
        };
        QVERIFY(inView(window.connection()->loginButton));
        // Level 5 with a login enables all five tabs, as the gating test shows, so every page can
        // be made current below.
        window.accept(5, true);
        for (int tab = 0; tab < window.tabWidget()->count(); ++tab) {
            window.tabWidget()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            // Width and height are checked apart, so a failure names the direction. The height
            // message adds the per-page breakdown from heightsOf.
            QVERIFY2(scroll->widget()->width() <= view.width(),
                     qPrintable(QString("tab %1 needs %2 px wide").arg(tab).arg(scroll->widget()->width())));
            QVERIFY2(scroll->widget()->height() <= view.height(),
                     qPrintable(QString("tab %1 needs %2 px of %4: %3")
                                    .arg(tab)
                                    .arg(scroll->widget()->minimumSizeHint().height())
                                    .arg(heightsOf(window.tabWidget()))
                                    .arg(view.height())));
        }
        // Each control is paired with the tab that holds it and is checked with that tab current.
        // The Output tab (2) has no single main control, so all its visible direct children are
        // checked after this loop.
        const QList<QPair<int, QPushButton *>> mainControls{
            {0, window.connection()->loginButton},
            {1, window.settingsPage()->setupFrame->applyButton},
            {3, window.findChild<Validation *>()->startValidationButton}};
        for (const auto &[tab, control] : mainControls) {
            window.tabWidget()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QVERIFY2(inView(control), qPrintable(QString("tab %1: %2").arg(tab).arg(control->text())));
        }
        window.tabWidget()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        QWidget *output = window.tabWidget()->widget(2);
        for (QWidget *part : output->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (part->isVisible())
                QVERIFY2(inView(part), part->metaObject()->className());
    }

    void credentialProblemsWaitForTheConsole()
    {
        // The store reports during construction, maybe before the console shows it, so QTRY polls
        // the console text until the message arrives.
        OnxGUI window(0, std::make_unique<UnreachableStore>());
        QTextDocument *console = window.loginPage()->consolePane->view->document();
        QTRY_VERIFY(console->toPlainText().contains("Credential store: test bus is down"));
    }

    void closingStoresTheChoices()
    {
        {
            // The window lives only inside this block. Closing and destroying it must write the
            // choices, which the reads below check through a fresh QSettings.
            OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
            window.resize(1300, 820);
            window.move(60, 65);
            Language::instance().current_language = 3;
            Language::instance().current_connection_type = 1;
            window.close();
        }
        QCOMPARE(stored()->value("Language").toInt(), 3);
        QCOMPARE(stored()->value("CommunicationType").toInt(), 1);
        QCOMPARE(stored()->value("window size").toSize(), QSize(1300, 820));
        QCOMPARE(stored()->value("window position").toPoint(), QPoint(60, 65));
    }

    // The link of a granted login is offered by the next window; a refused one is not kept.
    void grantedLoginLinkIsOfferedNextTime()
    {
        {
            OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
            ConnectionFrame &frame = *window.connection();
            // Chooses the connection type at index 1, so the address and port fields below are the
            // ones the login uses.
            frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(1);
            frame.ipAddressTextBox->lineEdit->setText("192.0.2.7");
            frame.tcpPortTextBox->lineEdit->setText("1502");
            // A login refused at this level must leave no address in the store.
            emit frame.loginInfoSignalTabs(111, false);
            QVERIFY(!stored()->contains("IP address"));
            // Only a granted login keeps the link. The address typed afterwards is not what the
            // next window offers, so the link is kept as it was at the moment of the login and not
            // at close.
            emit frame.loginInfoSignalTabs(3, true);
            frame.ipAddressTextBox->lineEdit->setText("198.51.100.1"); // typed after the login
        }
        OnxGUI next(0, std::make_unique<MemoryCredentialStore>());
        QCOMPARE(next.connection()->ipAddressTextBox->lineEdit->text(), QString("192.0.2.7"));
        QCOMPARE(next.connection()->tcpPortTextBox->lineEdit->text(), QString("1502"));
    }

    // Level 3 leaves only Validation (tab 3) closed, and levels 4 and 5 open every tab. Logging
    // out leaves only Login. After a login the current tab becomes Settings (1), and after a
    // logout it becomes Login (0).
    void tabGatingFollowsTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<int>("current");
        QTest::newRow("level 3") << 3 << true << QList<bool>{true, true, true, false, true} << 1;
        QTest::newRow("level 4") << 4 << true << QList<bool>{true, true, true, true, true} << 1;
        QTest::newRow("level 5") << 5 << true << QList<bool>{true, true, true, true, true} << 1;
        QTest::newRow("logged out at level 5")
            << 5 << false << QList<bool>{true, false, false, false, false} << 0;
    }
    void tabGatingFollowsTheLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, loggedIn);
        QFETCH(QList<bool>, enabled);
        QFETCH(int, current);
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        // A first login at level 4 opens every tab, so Output (2) can be made current. The second
        // call then shows that the current tab is set by that call, whatever tab was open before.
        window.accept(4, true);
        window.tabWidget()->setCurrentIndex(2);
        window.accept(level, loggedIn);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window.tabWidget()->isTabEnabled(i), enabled.at(i));
        QCOMPARE(window.tabWidget()->currentIndex(), current);
    }

    // activate_tabs changes Settings alone: the other four tabs keep the state the level-5 login
    // gave them.
    void activateTabsTouchesOnlySettings()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        window.accept(5, true);
        window.activate_tabs(false);
        QVERIFY(!window.tabWidget()->isTabEnabled(1));
        for (int i : {0, 2, 3, 4})
            QVERIFY(window.tabWidget()->isTabEnabled(i));
        window.activate_tabs(true);
        QVERIFY(window.tabWidget()->isTabEnabled(1));
    }

    // A validation run keeps Settings closed even across a new login; a run that ends after the login
    // ended does not open it.
    void settingsTabFollowsValidationRunAndLogin()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        window.accept(5, true);
        Validation *validation = window.findChild<Validation *>();
        QVERIFY(validation);
        // Validation reporting false closes Settings, and the next login at the same level does
        // not reopen it while Validation itself stays open. After a logout, a true report leaves
        // Settings closed until a new login at level 4 opens it.
        emit validation->validationSignal(false);
        QVERIFY(!window.tabWidget()->isTabEnabled(1));
        window.accept(5, true);
        QVERIFY(!window.tabWidget()->isTabEnabled(1));
        QVERIFY(window.tabWidget()->isTabEnabled(3));
        window.accept(0, false);
        emit validation->validationSignal(true);
        QVERIFY(!window.tabWidget()->isTabEnabled(1));
        window.accept(4, true);
        QVERIFY(window.tabWidget()->isTabEnabled(1));
    }

    void languageChangeRetranslatesEveryTab()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        Language &langua = Language::instance();
        // Language 2 stays set after this test. init's reset puts it back before the next test.
        langua.current_language = 2;
        window.update_text();
        QCOMPARE(window.windowTitle(), langua.translate("InterfaceTitle"));
        const QStringList titles{"Login", "Settings", "Output", "Validation", "Information"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(window.tabWidget()->tabText(i), langua.translate(titles.at(i)));
        // A fixed word, so the test fails if translate returned the same text for every language.
        // Comparing only with translate would then pass.
        QCOMPARE(window.tabWidget()->tabText(3), QString("Validierung"));
        QCOMPARE(window.loginPage()->copyrightLabel->text(), langua.translate("CopyrightText"));
        const Menu &menu = *window.settingsPage();
        QCOMPARE(menu.logging->group->title(), langua.translate("DataLogging"));
        QCOMPARE(menu.boostButton->group->title(), langua.translate("BOOSTING"));
        QCOMPARE(menu.boostButton->boostButton->text(), langua.translate("Boost5Min"));
        QCOMPARE(menu.debugWindow->group->title(), langua.translate("STATUS"));
        QCOMPARE(menu.linkPanel->group->title(), langua.translate("LinkTitle"));
        QCOMPARE(menu.linkPanel->trafficWindow->windowTitle(), langua.translate("LinkTraffic"));
        // The pages' login line is in the new language too, not only the Login tab's.
        QCOMPARE(menu.header->loginInfoLabel->text(), langua.translate("InfoNotLogin"));
        QCOMPARE(window.loginPage()->loginInfoLabel->text(), langua.translate("InfoNotLogin"));
        QCOMPARE(window.findChild<OutputNumerical *>()->valuesGroup->title(),
                 langua.translate("REPORTEDVALUES"));
        QCOMPARE(window.findChild<Validation *>()->startValidationButton->text(),
                 langua.translate("StartValidation"));
        QCOMPARE(window.findChild<InfoPage *>()->propertiesGroup->title(),
                 langua.translate("PROPERTIESINFORMATION"));
    }

    // The About box, from the button beside the tabs: version and build, the libraries as loaded, the
    // licences; in the language of the moment.
    void aboutBoxNamesVersionsAndLicences()
    {
        OnxGUI window(0, std::make_unique<MemoryCredentialStore>());
        window.show();
        // The About button sits inside the tab widget's top-right corner widget, so it stays
        // beside the tabs whatever page is current.
        QVERIFY(
            window.tabWidget()->cornerWidget(Qt::TopRightCorner)->isAncestorOf(window.aboutButtonWidget()));
        QVERIFY(window.aboutButtonWidget()->isVisible());
        QTest::mouseClick(window.aboutButtonWidget(), Qt::LeftButton);
        AboutDialog *about = window.aboutDialog();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->versionLabel->text().contains(BuildVersion::number()));
        QVERIFY(about->versionLabel->text().contains(BuildVersion::build()));
        const QString libraries = about->librariesLabel->text();
        // Qt must match the runtime version exactly. The other libraries are matched on name and
        // major version only, so minor updates keep this test passing.
        for (const QString &library : {QString("Qt ") + qVersion(), QString("libmodbus 3."),
                                       QString("Qwt 6."), QString("QtKeychain 0.")})
            QVERIFY2(libraries.contains(library), qPrintable(libraries));
        Language &langua = Language::instance();
        QVERIFY(about->licenceLabel->text().contains(langua.translate("CopyrightText")));
        QVERIFY(about->licenceLabel->text().contains("LGPL"));
        // The dialog is still open here, so update_text must retitle both the open dialog and the
        // button.
        langua.current_language = 2;
        window.update_text();
        QCOMPARE(about->windowTitle(), QString("Über"));
        QCOMPARE(window.aboutButtonWidget()->text(), QString("Über"));
        about->accept();
        QVERIFY(!about->isVisible());
    }

    // The boxes are read right after construction, with no waiting, so the in-memory store's
    // answer must already have filled them by the time the constructor returns.
    void rememberedPasswordsFillTheFrame()
    {
        auto store =
            std::make_unique<MemoryCredentialStore>(RememberedEntries{QString("GUIPW1"), QString("LEVEL0")});
        OnxGUI window(0, std::move(store));
        QCOMPARE(window.connection()->GUIPasswordBox->lineEdit->text(), QString("GUIPW1"));
        QCOMPARE(window.connection()->levelPasswordBox->lineEdit->text(), QString("LEVEL0"));
    }

    // The window does not wait for a store that answers late; what the user typed meanwhile stays.
    void rememberedPasswordsComeLater()
    {
        // The same run is made without and with text typed before the store answers. Each round
        // builds its own window and store.
        for (const bool typed : {false, true}) {
            // The Client singleton is reset first, so the QTRY below sees the store's answer and
            // not a value left by an earlier round.
            forgetPasswords();
            auto store = std::make_unique<SlowStore>(RememberedEntries{QString("GUIPW1"), QString("LEVEL0")});
            OnxGUI window(0, std::move(store));
            QLineEdit *gui = window.connection()->GUIPasswordBox->lineEdit;
            QLineEdit *level = window.connection()->levelPasswordBox->lineEdit;
            // SlowStore answers 100 ms later, so both boxes are still empty when the constructor
            // returns.
            QVERIFY(gui->text().isEmpty() && level->text().isEmpty());
            if (typed)
                gui->setText("TYPED1");
            // The Client gets the stored password even when the user has typed. The boxes follow
            // below: typed text stays, and then the level box is left empty too, so once the user
            // types, neither box is filled.
            QTRY_COMPARE(Client::instance().raw_GUI_password.get(), QString("GUIPW1"));
            QCOMPARE(gui->text(), typed ? QString("TYPED1") : QString("GUIPW1"));
            QCOMPARE(level->text(), typed ? QString() : QString("LEVEL0"));
        }
        forgetPasswords();
    }

    // The window stays until a late store has answered, then closes itself.
    void closingWaitsForThePasswordStore()
    {
        forgetPasswords();
        // Kept so the shared language can be set back after this test changes it to 2.
        const int language = Language::instance().current_language;
        auto store = std::make_unique<SlowStore>();
        SlowStore &slow = *store;
        {
            OnxGUI window(0, std::move(store));
            window.show();
            Client::instance().raw_GUI_password.set("NEWGUI"); // as a level-0 login leaves them
            Client::instance().raw_level0_password.set("NEWLV0");
            Language::instance().current_language = 2;
            // The first close is refused while the slow store is still writing, and the window
            // stays shown.
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
            QVERIFY(!window.close()); // closing again meanwhile changes nothing
            // The window hides itself once the store has answered. It wrote once despite two
            // closes, and it wrote the passwords the Client held at close.
            QTRY_VERIFY(!window.isVisible());
            QCOMPARE(slow.writes, 1);
            QCOMPARE(slow.entries.guiPassword, QString("NEWGUI"));
            QCOMPARE(slow.entries.level0Password, QString("NEWLV0"));
        }
        // The language is saved too, after the deferred close, through the same settings as an
        // ordinary close.
        QCOMPARE(stored()->value("Language").toInt(), 2);
        Language::instance().current_language = language;
        forgetPasswords();
    }
};

QTEST_MAIN(tst_OnxGUI)
#include "tst_OnxGUI.moc"
