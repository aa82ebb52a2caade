#pragma once
// The header row of a page: the profile's short company logo at the left, the login-information text
// centred, the device picture at the right. Main thread.
#include <QWidget>

class QLabel;

class PageHeader : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeader(QWidget *parent = nullptr);

    void updateLoginInfo(const QString &text);

    QLabel *logoLabel = nullptr;
    QLabel *loginInfoLabel = nullptr;
    QLabel *onxLabel = nullptr;

private:
    void geometry();
    void appearance();
};
