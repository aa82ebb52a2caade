#pragma once
// Fills the connection frame for a TCP login to onx-sim on this machine and presses Login, as a user
// does; the caller waits for the result it cares about.
#include "connection/ConnectionFrame.h"
#include "device/Client.h"
#include "ui/DropDownLabel.h"
#include "ui/LineLabel.h"
#include "ui/MyQComboBox.h"

#include <QLineEdit>
#include <QPushButton>

inline void startTcpLogin(ConnectionFrame &frame, quint16 port, const QString &levelPassword)
{
    frame.ConnectionTypeDropDownLabel->dropDown->setCurrentIndex(1);
    frame.ipAddressTextBox->lineEdit->setText(QStringLiteral("127.0.0.1"));
    frame.tcpPortTextBox->lineEdit->setText(QString::number(port));
    frame.GUIPasswordBox->lineEdit->setText(QStringLiteral("ONXGUI"));
    frame.levelPasswordBox->lineEdit->setText(levelPassword);
    frame.loginButton->click();
}

// Cuts the frame's login waits short for tests that are not about them: one poll at the start of the
// verdict wait brings the verdict, as the polling thread would within the full wait.
inline void shortenLoginWaits(ConnectionFrame &frame, Client &client)
{
    frame.login.set_waits({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    QObject::connect(&frame.login, &LoginSequence::changed, &frame, [&frame, &client] {
        if (frame.login.state() == LoginSequence::State::CheckingPasswords)
            client.getData();
    });
}
