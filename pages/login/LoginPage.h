#pragma once
// The Login tab: the shared connection frame between the profile's pictures, the login state, and the
// profile's contact and copyright texts. Re-translates itself and the frame after a language change.
// Main thread.
#include "pages/common/SiblingPages.h"

#include <QPointer>
#include <QWidget>

class Client;
class ConnectionFrame;
class Language;
class Logos;
class ConsolePane;
class QLabel;
class QTextDocument;
class QVBoxLayout;

class LoginPage : public QWidget
{
    Q_OBJECT
public:
    // Shows `connectionFrame` and follows its loginInfoSignal. The frame stays its creator's: the page
    // hands it back (unparented) when it goes, and copes with a frame that went first.
    LoginPage(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);
    ~LoginPage() override;

    void updateLoginInfo(const QString &text);
    // Adds a collapsible view of the debug console, so a failed login can be read about while the
    // console's own page is locked.
    void show_console(QTextDocument *console);
    void update_text();
    // The other pages, closed with this one.
    void set_windows_instances(QWidget *menu, QWidget *outputnumerical, QWidget *validation,
                               QWidget *infopage);

    Client &client;
    ConnectionFrame &connectionFrame;
    Language &langua;
    Logos &logos;
    QLabel *loginInfoLabel = nullptr;
    QLabel *logoLabel = nullptr;
    QLabel *onxLabel = nullptr;
    QLabel *blankLabel = nullptr;
    const QString contact_info;
    QLabel *contact_label = nullptr;
    QLabel *copyrightLabel = nullptr;
    ConsolePane *consolePane = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();

    QVBoxLayout *consoleRow = nullptr;
    SiblingPages otherPages;
    QPointer<ConnectionFrame> shownFrame;
};
