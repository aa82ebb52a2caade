#pragma once
// The debug console's frame on the Settings page: a group titled "STATUS" around the text area that the
// standard output is redirected into. Main thread.
#include <QWidget>

class Language;
class QGroupBox;
class QTextEdit;

class DebugWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DebugWindow(QTextEdit *debugOutput, QWidget *parent = nullptr);

    // Re-reads the group title after a language change; the console text stays.
    void update_text();

    QTextEdit *const debug_output;
    Language &langua;
    QGroupBox *group = nullptr;

private:
    void geometry();
    void control();
    void appearance();
};
