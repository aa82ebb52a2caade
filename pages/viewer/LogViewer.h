#pragma once
// The log viewer window: opens any log or report file of the tool (either separator format, with its
// continuation files), reads it in a worker thread with progress, and plots the chosen columns against
// time with a cursor that reads time and values. Exports the view as PNG and its rows as CSV. Reached
// from the Settings and Validation tabs and by `onx-gui --view FILE`. Main thread.
#include "logview/LogIndex.h"

#include <QDateTime>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Language;
class LogPlot;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTimer;

class LogViewer : public QWidget
{
    Q_OBJECT
public:
    // A validation run's recording, on the local wall clock as its rows are stamped.
    struct Window
    {
        QDateTime from;
        QDateTime to;
    };

    explicit LogViewer(QWidget *parent = nullptr);
    ~LogViewer() override;

    void open(const QString &path, std::optional<Window> recording = std::nullopt);
    void update_text();

    bool loading() const { return job != nullptr; }
    std::shared_ptr<const LogIndex> index() const { return loaded; }
    // Ticks the columns of these keys (in their first unit) and shows only them.
    void showKeys(const QStringList &keys);

    // The file dialogs; tests replace them. An empty path means cancelled.
    std::function<QString()> askOpenPath;
    std::function<QString()> askPngPath;
    std::function<QString()> askCsvPath;

    QPushButton *openButton = nullptr;
    QPushButton *wholeButton = nullptr;
    QPushButton *pngButton = nullptr;
    QPushButton *csvButton = nullptr;
    QListWidget *columns = nullptr;
    LogPlot *plot = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *status = nullptr;
    QLabel *readout = nullptr;
    QLabel *message = nullptr;

signals:
    void loadFinished();
    void exportFinished(bool ok);

private:
    void geometry();
    void control();
    void appearance();
    void finishLoading(const QString &path, std::shared_ptr<const LogIndex> index);
    void fillColumns();
    void columnChanged(QListWidgetItem *item);
    void showChecked();
    void readCursor(double seconds);
    void exportPng();
    void exportCsv();
    QString labelOf(int series) const;
    QString statusText() const;

    Language &langua;
    QObject *job = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<int>> percent;
    QTimer *progressTimer = nullptr;
    std::shared_ptr<const LogIndex> loaded;
    QString path;
    std::optional<Window> recording;
};
