#pragma once
// The other top-level pages a page closes when it is closed itself, after ending the device connection.
// Holds them weakly: a page that went first is skipped. Main thread.
#include <QPointer>
#include <QWidget>

#include <array>

class Client;

class SiblingPages
{
public:
    // Kept in the order given, which is the order they are closed in.
    void set(QWidget *first, QWidget *second, QWidget *third, QWidget *fourth);
    void closeAll(Client &client);

private:
    std::array<QPointer<QWidget>, 4> pages;
};
