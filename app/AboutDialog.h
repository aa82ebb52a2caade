#pragma once
// The About box: the tool's version and build, the versions of Qt and the libraries it runs with, and
// the licences. Opened from the button beside the tabs.
#include <QDialog>

class Language;
class QDialogButtonBox;
class QLabel;

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    void update_text();

    QLabel *titleLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *librariesLabel = nullptr;
    QLabel *licenceLabel = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    void geometry();
    void control();
    void appearance();

    Language &langua;
};
