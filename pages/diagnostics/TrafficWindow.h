#pragma once
// The traffic monitor's window: the frames on the wire, a line each with its time, direction and bytes
// in hexadecimal, the latest TrafficMonitor::capacity() of them. The monitor records only while this
// window is shown and not paused; new frames are fetched four times a second. Main thread.
#include <QTimer>
#include <QWidget>

#include <cstdint>

class Language;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TrafficMonitor;

class TrafficWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FetchMs = 250;

    explicit TrafficWindow(TrafficMonitor &monitor, QWidget *parent = nullptr);

    void update_text();
    // Shows the frames recorded since the last fetch.
    void fetch();
    // Writes the frames kept to `path`, and says in the window whether that worked.
    bool saveTo(const QString &path);

    QLabel *legend = nullptr;
    QPlainTextEdit *view = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *saveButton = nullptr;
    QLabel *message = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void setPaused(bool paused);
    void chooseFile();

    TrafficMonitor &monitor;
    Language &langua;
    QTimer fetchTimer;
    std::uint64_t shown = 0; // the number of the last frame shown
};
