#pragma once
// The Information tab: fixed lines on the reported values and on standards, and the figure of the
// reference conditions in the current language. Shows no device data; follows the login text and the
// language. Main thread.
#include "pages/common/SiblingPages.h"

#include <QString>
#include <QWidget>

class Client;
class ConnectionFrame;
class InfoFrame;
class PageHeader;
class QGroupBox;
class QLabel;

class InfoPage : public QWidget
{
    Q_OBJECT
public:
    InfoPage(Client &client, ConnectionFrame &connectionFrame, QWidget *parent = nullptr);

    void updateLoginInfo(const QString &text);
    void update_text();
    // The other pages, closed with this one. Note the order, which differs from the other pages.
    void set_windows_instances(QWidget *loginpage, QWidget *menu, QWidget *validation,
                               QWidget *outputNumerical);

    // File name of the figure for the catalogue's current language.
    static QString figureName();

    PageHeader *header = nullptr;
    QGroupBox *propertiesGroup = nullptr;
    QGroupBox *standardsGroup = nullptr;
    InfoFrame *descLabels1 = nullptr;
    InfoFrame *descLabels2 = nullptr;
    QLabel *figureLabel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void loadFigure();

    Client &client;
    ConnectionFrame &connectionFrame;
    SiblingPages otherPages;
};
