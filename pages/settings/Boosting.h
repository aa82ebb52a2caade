#pragma once
// The "BOOSTING" block of the Settings page: the button that starts the sensor's five-minute boost and
// a progress bar over the boost. The button stays disabled and grey until the bar has run to 100. The
// client sets the button's text once a second from the device's boost state; those texts reach the
// button through this block's own main-thread dispatcher, which the block withdraws from the client
// before it goes. Main thread.
#include <QWidget>

#include <chrono>
#include <memory>

class Client;
class InMain;
class Language;
class ProgressThread;
class QGroupBox;
class QProgressBar;
class QPushButton;

class Boosting : public QWidget
{
    Q_OBJECT
public:
    explicit Boosting(Client &client, QWidget *parent = nullptr);
    ~Boosting() override;

    void on_boostButton_clicked();
    void signal_accept(int percent);
    void update_text();

    Client &client;
    Language &langua;
    QGroupBox *group = nullptr;
    QPushButton *boostButton = nullptr;
    QProgressBar *pbar = nullptr;
    std::unique_ptr<ProgressThread> progressThread; // none before the first boost
    // The progress bar's tick: one second in the product, shorter in tests.
    std::chrono::milliseconds progressTick{std::chrono::seconds(1)};

private:
    void geometry();
    void control();
    void appearance();
    void setReady(bool ready);

    InMain *buttonTexts = nullptr;
};
