#pragma once
// A second, collapsible view of the debug console for pages that are usable while nobody is logged in
// (the console's own page is not). It shows the same document as the console: collapsed, its newest
// line beside the toggle; opened, the whole scrollable text. Main thread.
#include <QPointer>
#include <QWidget>

class Language;
class QLabel;
class QTextDocument;
class QTextEdit;
class QToolButton;

class ConsolePane : public QWidget
{
    Q_OBJECT
public:
    explicit ConsolePane(QTextDocument *console, QWidget *parent = nullptr);

    void update_text();
    void setOpen(bool open);

    QToolButton *toggle = nullptr;
    QLabel *newestLine = nullptr;
    QTextEdit *view = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void showNewestLine();
    void elideNewestLine(); // a long line is shortened, whole in its tooltip

    QString newestText;
    Language &langua;
    const QPointer<QTextDocument> console;
};
