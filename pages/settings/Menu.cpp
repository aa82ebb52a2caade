/*
 * Assembles the Settings tab: the page header sits above a scrolling body whose grid holds the
 * configuration form, the logging and boost blocks, and at the bottom the console beside the link
 * panel. geometry creates the widgets, control connects the connection frame's two login signals,
 * and appearance builds the grid that addServiceBlocks later extends with the configuration-file
 * block and the viewer and logbook buttons. Login messages reach updateLoginInfo, which also
 * resyncs the logging block. Access levels reach activate, which enables and styles the boost
 * block and the form.
 */
#include "Menu.h"

#include "AnalogCalib.h"
#include "Boosting.h"
#include "Logging.h"
#include "SetupFrame.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "catalogue/Logos.h"
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "logbook/Logbook.h"
#include "pages/common/PageHeader.h"
#include "pages/configfile/ConfigFileBlock.h"
#include "pages/configfile/LogbookView.h"
#include "pages/diagnostics/LinkPanel.h"
#include "pages/viewer/LogViewer.h"
#include "ui/DebugWindow.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/ScrolledBody.h"
#include "ui/SharedFont.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Rows of the body's grid below the header; rows 0 and 1 stay empty.
enum Row
{
    // Fixed numbers let addServiceBlocks put its rows between the boost block and the console
    // after appearance has built the grid.
    ConfigurationFormRow = 2,
    LoggingRow = 3,
    BoostRow = 4,
    ConfigFileRow = 5,
    LogbookRow = 6,
    ConsoleRow = 7
};
} // namespace

Menu::Menu(Client &sharedClient, ConnectionFrame &frame, QWidget *parent)
    : QWidget(parent), client(sharedClient), connectionFrame(frame), langua(Language::instance()),
      logos(Logos::instance())
{
    geometry();
    control();
    appearance();
}

void Menu::geometry()
{
    header = new PageHeader(this);
    loginInfoLabel = header->loginInfoLabel;
    logoLabel = header->logoLabel;
    onxLabel = header->onxLabel;
    logging = new Logging(client, this);
    boostButton = new Boosting(client, this);
    setupFrame = new SetupFrame(client, connectionFrame, this);
    debugOutput = new QTextBrowser(this); // its folder links open the folder
    debugOutput->setReadOnly(true);
    debugOutput->setUndoRedoEnabled(false);
    debugWindow = new DebugWindow(debugOutput, this);
    linkPanel = new LinkPanel(client.linkDiagnostics, client.traffic, this);
}

void Menu::control()
{
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignal, this, &Menu::updateLoginInfo);
    connect(&connectionFrame, &ConnectionFrame::loginInfoSignalTabs, this, &Menu::activate);
}

void Menu::appearance()
{
    auto *body = new QWidget(this);
    grid = new QGridLayout(body);
    // The page's own margins frame the blocks already; every pixel of width goes to them.
    grid->setContentsMargins(0, 0, 0, 0);
    // Each block spans both grid columns.
    grid->addWidget(setupFrame, ConfigurationFormRow, 0, 1, 2);
    grid->addWidget(logging, LoggingRow, 0, 1, 2);
    boostButton->setFont(shared_font());
    grid->addWidget(boostButton, BoostRow, 0, 1, 2);
    auto *consoleRow = new QHBoxLayout;
    consoleRow->addWidget(debugWindow, 2);
    consoleRow->addWidget(linkPanel, 1);
    // A column span of -1 runs the console row to the grid's last column.
    grid->addLayout(consoleRow, ConsoleRow, 0, 1, -1);
    // Only the console row stretches, so spare height goes to the console and the link panel.
    grid->setRowStretch(ConsoleRow, 1);
    // Taller than a laptop screen: the form and its Apply come first, the rest scrolls.
    auto *page = new QVBoxLayout(this);
    page->addWidget(header);
    page->addWidget(scrolled_body(body, this), 1);
}

void Menu::set_windows_instances(QWidget *outputNumerical, QWidget *loginpage, QWidget *validation,
                                 QWidget *infopage)
{
    // Kept so that closing this page also closes the other pages.
    otherPages.set(outputNumerical, loginpage, validation, infopage);
}

void Menu::updateLoginInfo(const QString &text)
{
    loginInfoLabel->setText(text);
    // Each login message also refreshes the logging block's button and drop-downs from the
    // client's flag.
    logging->show_logging_state();
}

void Menu::activate(int level, bool /*logged_in*/)
{
    QPushButton *boost = boostButton->boostButton;
    // Level 0 disables the boost block and gives its button the inactive style; any other level
    // enables it.
    boostButton->setEnabled(level != 0);
    boost->setStyleSheet(level == 0 ? Defines::inactiveButtonStyle : Defines::activeButtonStyle);
    activateForm(level);
}

// Everything on first, then what the level withholds; the address and the system serial need levels 3
// and 4. The form's own Apply rule and the device's model lock act on inner widgets and stay untouched.
void Menu::activateForm(int level)
{
    // Traced by level: at 0 the whole form is off and Apply looks inactive. At 1 the form is on,
    // but the composition range, methane number and calibration group are off, and the calibration
    // buttons look inactive. At 2 all of that is on, at 3 the Modbus address too, and the system
    // serial only from 4. Apply's style is set here only for level 0.
    AnalogCalib *calib = setupFrame->analogCalib;
    const QList<QWidget *> selectors{setupFrame->compositionRangeDropDownLabel,
                                     setupFrame->methaneNumberDropDownLabel, setupFrame->group_calib};
    const QList<QPushButton *> calibButtons{calib->overrideDACButton, calib->applyCalibButton,
                                            calib->guidedButton};
    setupFrame->setEnabled(level != 0);
    for (QWidget *selector : selectors)
        selector->setEnabled(level != 1);
    for (QPushButton *button : calibButtons)
        button->setStyleSheet(level == 0 || level == 1 ? Defines::inactiveButtonStyle
                                                       : Defines::activeButtonStyle);
    if (level == 0)
        setupFrame->applyButton->setStyleSheet(Defines::inactiveButtonStyle);
    setupFrame->OnxModbusAddressLabel->setEnabled(level >= 3);
    setupFrame->systemSerialLabel->setEnabled(level >= 4);
}

void Menu::addServiceBlocks(Logbook &logbook)
{
    configFile = new ConfigFileBlock(client, this);
    configFile->followLogin(connectionFrame.login);
    connect(configFile, &ConfigFileBlock::deviceRead, this, &Menu::deviceRead);
    connect(configFile, &ConfigFileBlock::restoreChecked, this, &Menu::restoreChecked);
    logbookView = new LogbookView(logbook, client);
    logbookWindow = new QDialog(this);
    auto *window = new QVBoxLayout(logbookWindow);
    window->addWidget(logbookView);
    logbookWindow->resize(1000, 560);
    logbookButton = new QPushButton(this);
    logbookButton->setFont(shared_font());
    logbookButton->setStyleSheet(Defines::activeButtonStyle);
    viewer = new LogViewer(this);
    viewerButton = new QPushButton(this);
    viewerButton->setFont(shared_font());
    viewerButton->setStyleSheet(Defines::activeButtonStyle);
    // Below the block rather than beside it: the block's German row alone takes a laptop screen's width.
    grid->addWidget(configFile, ConfigFileRow, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(viewerButton);
    buttons->addWidget(logbookButton);
    grid->addLayout(buttons, LogbookRow, 0, 1, 2);
    // Showing the view reads it again if anything happened while it was hidden.
    connect(logbookButton, &QPushButton::clicked, this, [this] {
        logbookWindow->show();
        logbookWindow->raise();
    });
    connect(viewerButton, &QPushButton::clicked, this, [this] {
        const QString logFile = client.get_log_file_name();
        // The current log file is opened only when the viewer holds no index, is not loading and
        // the file exists; otherwise the button just shows the viewer as it is.
        if (!viewer->index() && !viewer->loading() && QFileInfo(logFile).isFile())
            viewer->open(logFile);
        viewer->show();
        viewer->raise();
    });
    connect(configFile, &ConfigFileBlock::loadIntoForm, setupFrame,
            [this](const SettingsList &snapshot, const QStringList &changedKeys) {
                // Fills the form from the loaded snapshot, then marks the keys that differ from
                // it.
                setupFrame->update_settings_fields(snapshot);
                setupFrame->showLoadedChanges(changedKeys);
            });
    // After the form's own Apply handler: the write is done when this runs.
    connect(setupFrame->applyButton, &QPushButton::clicked, configFile, &ConfigFileBlock::formApplied);
    // Gives the new widgets their texts in the current language at once.
    update_service_text();
}

void Menu::update_text()
{
    setupFrame->update_text();
    logging->update_text();
    boostButton->update_text();
    debugWindow->update_text();
    linkPanel->update_text();
    update_service_text();
}

void Menu::attachForcedOutputGuard(ForcedOutputGuard &guard)
{
    setupFrame->analogCalib->attachGuard(guard);
}

void Menu::learnDevice()
{
    // Before addServiceBlocks there is no block, so nothing happens.
    if (configFile)
        configFile->learnDevice();
}

void Menu::refreshLogbook()
{
    if (logbookView)
        logbookView->refresh();
}

void Menu::showLogbookEntry(const LogbookEntry &entry)
{
    if (logbookView)
        logbookView->add(entry);
}

void Menu::update_service_text()
{
    // All service widgets are created together in addServiceBlocks, so a configuration-file block
    // means the logbook view, window, buttons and viewer exist too.
    if (!configFile)
        return;
    configFile->update_text();
    logbookView->update_text();
    logbookButton->setText(langua.translate("LogbookTitle"));
    viewerButton->setText(langua.translate("ViewerButton"));
    viewer->update_text();
    logbookWindow->setWindowTitle(logbookView->title());
}

void Menu::closeEvent(QCloseEvent *event)
{
    // The sibling pages are closed with the client before this page accepts the close.
    otherPages.closeAll(client);
    event->accept();
}
