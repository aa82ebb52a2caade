#pragma once
// The link's diagnostics beside the console: requests, answers, failures by kind, round-trip median
// and p99, polls fresh and stale, and the latest failure with its time. It reads the link's counters
// twice a second while it is shown, and not at all while hidden. A button resets the counters, another
// opens the traffic monitor. Main thread.
#include "device/LinkDiagnostics.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class Language;
class QGroupBox;
class QLabel;
class QPushButton;
class TrafficMonitor;
class TrafficWindow;

class LinkPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 500;

    LinkPanel(LinkDiagnostics &diagnostics, TrafficMonitor &traffic, QWidget *parent = nullptr);

    void update_text();
    // Shows the counters as they are now.
    void refresh();
    // The value shown beside the row of a catalogue key.
    QString value(const QString &key) const;

    QGroupBox *group = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *trafficButton = nullptr;
    TrafficWindow *trafficWindow = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        QString key;
        QLabel *name;
        QLabel *value;
    };

    void geometry();
    void control();
    void appearance();
    QLabel *valueLabel(const QString &key) const;
    QString failureText(LinkDiagnostics::Failure kind, const LinkDiagnostics::Counts &counts) const;
    QString lastErrorText(const LinkDiagnostics::Counts &counts) const;

    LinkDiagnostics &diagnostics;
    TrafficMonitor &traffic;
    Language &langua;
    std::vector<Row> rows;
    QTimer refreshTimer;
};
