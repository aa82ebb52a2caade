#pragma once
// Fills the connection frame for a TCP login to onx-sim on this machine and presses Login, as a user
// does; the caller waits for the result it cares about.
#include "connection/ConnectionFrame.h"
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
