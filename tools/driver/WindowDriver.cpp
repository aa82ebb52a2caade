/*
 * Setup and waiting helpers for the window-driving tools; they change the application-wide style
 * and fill fixed widgets of the login frame.
 */
#include "WindowDriver.h"

#include "app/Palette.h"
#include "connection/ConnectionFrame.h"
#include "ui/LineLabel.h"
#include "ui/UI_helper.h"

#include <QApplication>
#include <QLineEdit>

namespace WindowDriver {

void applyWindowLook()
{
    QApplication::setStyle("Fusion");
    QApplication::setPalette(setup_color(0));
    install_font_fallbacks();
}

void fillConnection(ConnectionFrame &frame, const QString &host, const QString &port)
{
    frame.ipAddressTextBox->lineEdit->setText(host);
    frame.tcpPortTextBox->lineEdit->setText(port);
    frame.GUIPasswordBox->lineEdit->setText("ONXGUI");
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // The nested loop keeps timers, signals and painting running while the caller waits.
    loop.exec();
}

} // namespace WindowDriver
