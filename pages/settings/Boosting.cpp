/*
 * Builds the boost block and links its button to the client. A click checks the connection, asks
 * the client for the boost and starts a ProgressThread, whose ticks arrive in signal_accept and
 * fill the bar. The button is greyed from the click until the bar shows 100, or re-enabled at once
 * when there is no connection. Separately, the client pushes button texts through the InMain
 * dispatcher made in geometry, and the destructor detaches them.
 */
#include "Boosting.h"

#include "SettingsSection.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "pages/common/ProgressThread.h"
#include "threading/InMain.h"
#include "ui/SharedFont.h"

#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Boosting::Boosting(Client &sharedClient, QWidget *parent)
    : QWidget(parent), client(sharedClient), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

// The client may be handing a text over right now; detaching waits for that, and texts already queued
// die with the dispatcher.
Boosting::~Boosting()
{
    client.attachBoostButton(nullptr, {});
}

void Boosting::geometry()
{
    group = settings_section(this);
    boostButton = new QPushButton(group);
    pbar = new QProgressBar(group);
    buttonTexts = new InMain(this);
}

void Boosting::control()
{
    connect(boostButton, &QPushButton::clicked, this, &Boosting::on_boostButton_clicked);
    // The callback holds the button only through a QPointer, so a text that arrives after the
    // button is gone is dropped instead of touching a deleted widget.
    client.attachBoostButton(buttonTexts, [button = QPointer<QPushButton>(boostButton)](const QString &text) {
        if (button)
            button->setText(text);
    });
    pbar->setValue(0);
    update_text();
}

void Boosting::appearance()
{
    boostButton->setFont(shared_font());
    boostButton->setStyleSheet(Defines::activeButtonStyle);
    auto *box = new QVBoxLayout(group);
    box->setContentsMargins(5, 5, 5, 5);
    box->addWidget(boostButton);
    box->addWidget(pbar);
}

void Boosting::on_boostButton_clicked()
{
    setReady(false);
    if (!client.connected) {
        custom_print(langua.translate(QStringLiteral("ConnectFirstText")));
        setReady(true); // nothing runs, so the button must not stay dead
        return;
    }
    client.boost();
    // The bar runs whatever the write's outcome; the client has reported a failure on the console.
    progressThread =
        std::make_unique<ProgressThread>(static_cast<int>(Client::BoostDuration.count()), progressTick);
    connect(progressThread.get(), &ProgressThread::_signal, this, &Boosting::signal_accept);
    progressThread->start();
}

void Boosting::signal_accept(int percent)
{
    pbar->setValue(percent);
    // The bar is read back instead of using percent, so the reset comes only once the bar really
    // shows 100; it then returns to 0 for the next boost.
    if (pbar->value() != 100)
        return;
    pbar->setValue(0);
    setReady(true);
}

void Boosting::setReady(bool ready)
{
    boostButton->setEnabled(ready);
    boostButton->setStyleSheet(ready ? Defines::activeButtonStyle : Defines::inactiveButtonStyle);
}

void Boosting::update_text()
{
    group->setTitle(langua.translate(QStringLiteral("BOOSTING")));
    boostButton->setText(langua.translate(QStringLiteral("Boost5Min")));
}
