#pragma once
// The one top-level window: a scroll area around the five tabs, the settings store, the tab gating
// by access level, and the console redirection. Main thread only.
#include <QMainWindow>
#include <QSettings>
#include <memory>

class QScrollArea;
class QTabWidget;
class QTextEdit;
class Language;
class Logos;
class InMain;
class TextRedirecor;
class DebugWindow;

class OnxGUI : public QMainWindow
{
    Q_OBJECT
public:
    // Throws CatalogueError when the text catalogue cannot be read.
    explicit OnxGUI(int profile, QWidget *parent = nullptr);
    ~OnxGUI() override;

    static QString settingsOrganization(int profile);
    static QString settingsApplication(int profile);
    static int defaultHeight(int screenHeight);

    void accept(int level, bool logged_in);
    void activate_tabs(bool activate);
    void update_text();

    QTabWidget *tabWidget() const { return tabs; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readStoredChoices();
    void buildWindow();
    void restoreGeometry(int fallbackHeight);
    void applyWindowIcon();
    void assemblePages();
    void redirectStandardOutput();

    Language &langua;
    Logos &logos;
    QSettings settings;
    QScrollArea *scroll = nullptr;
    QWidget *widget = nullptr;
    QTabWidget *tabs = nullptr;
    QTextEdit *debugOutput = nullptr;
    DebugWindow *debugWindow = nullptr;
    std::unique_ptr<InMain> onMainThread;
    std::unique_ptr<TextRedirecor> redirector;
};
