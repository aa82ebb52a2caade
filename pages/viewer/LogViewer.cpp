/*
 * A top-level window that loads a log file in a background job and plots the columns the user
 * ticks. The constructor installs the dialog callbacks, then builds the widgets, wires the signals
 * and lays them out. open() starts a BackgroundJob whose returned continuation calls
 * finishLoading, which stores the LogIndex in `loaded` and fills the column list. Ticks flow
 * through columnChanged and showChecked to the plot, and cursor moves flow to readCursor. Most
 * methods read `loaded`, so they assume a load has finished. The PNG export grabs the plot, while
 * the CSV export reads the source file again in a second job that shares the load's cancel flag.
 */
#include "LogViewer.h"

#include "EnvelopeCurve.h"
#include "LogPlot.h"
#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "logview/LogCsvExport.h"
#include "logview/LogLoader.h"
#include "threading/BackgroundJob.h"
#include "ui/SharedFont.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Curve colours are handed out by position among the ticked items, so the ninth ticked curve takes
// the first colour again.
const QList<QColor> Colors{QColor("#1f77b4"), QColor("#d62728"), QColor("#2ca02c"), QColor("#9467bd"),
                           QColor("#ff7f0e"), QColor("#17becf"), QColor("#8c564b"), QColor("#e377c2")};

// Keeps the wall-clock reading and labels it UTC without shifting it, so 12:00 local gives the
// seconds of 12:00 UTC. This matches wallText, which prints seconds back as UTC.
qint64 wallSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toSecsSinceEpoch();
}

// The cast truncates to whole milliseconds, and the format drops the fraction, so 61.9 s prints as
// second 1 of minute 1.
QString wallText(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Seven significant digits, with 'g' switching to an exponent when needed: 1234567.8 gives
// "1234568" and 12345678 gives "1.234568e+07".
QString numberText(double v)
{
    return QString::number(v, 'g', 7);
}

} // namespace

// The dialogs are std::function members so they can be replaced. The save dialogs read `path` at
// call time and suggest a name from the loaded file: "run.csv" becomes "run.png" or
// "run_export.csv". The widgets must exist before control() connects them and before appearance()
// calls update_text().
LogViewer::LogViewer(QWidget *parent) : QWidget(parent, Qt::Window), langua(Language::instance())
{
    askOpenPath = [this] {
        return QFileDialog::getOpenFileName(this, langua.translate("ViewerOpen"), path,
                                            QStringLiteral("*.csv"));
    };
    askPngPath = [this] {
        return QFileDialog::getSaveFileName(this, langua.translate("ViewerExportPng"),
                                            QFileInfo(path).completeBaseName() + QStringLiteral(".png"),
                                            QStringLiteral("*.png"));
    };
    askCsvPath = [this] {
        return QFileDialog::getSaveFileName(
            this, langua.translate("ViewerExportCsv"),
            QFileInfo(path).completeBaseName() + QStringLiteral("_export.csv"), QStringLiteral("*.csv"));
    };
    geometry();
    control();
    appearance();
}

LogViewer::~LogViewer()
{
    // The worker is joined when its job, a child, goes: stop it reading first.
    if (cancel)
        cancel->store(true);
}

// Every widget is parented to the window, so Qt deletes it with the window. control() and
// appearance() dereference these pointers, so this must run first.
void LogViewer::geometry()
{
    openButton = new QPushButton(this);
    wholeButton = new QPushButton(this);
    pngButton = new QPushButton(this);
    csvButton = new QPushButton(this);
    columns = new QListWidget(this);
    plot = new LogPlot(this);
    progress = new QProgressBar(this);
    status = new QLabel(this);
    readout = new QLabel(this);
    message = new QLabel(this);
    progressTimer = new QTimer(this);
}

void LogViewer::control()
{
    progress->setRange(0, 100);
    progress->setVisible(false);
    progressTimer->setInterval(100);
    // Polls the shared percentage every 100 ms instead of receiving a signal from the worker.
    // `percent` stays null until the first open.
    connect(progressTimer, &QTimer::timeout, this, [this] {
        if (percent)
            progress->setValue(percent->load());
    });
    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString chosen = askOpenPath();
        if (!chosen.isEmpty())
            open(chosen);
    });
    connect(wholeButton, &QPushButton::clicked, plot, &LogPlot::showWholeFile);
    connect(pngButton, &QPushButton::clicked, this, &LogViewer::exportPng);
    connect(csvButton, &QPushButton::clicked, this, &LogViewer::exportCsv);
    // Fires on text changes as well as ticks, which is why code that changes items
    // programmatically blocks the list's signals.
    connect(columns, &QListWidget::itemChanged, this, &LogViewer::columnChanged);
    connect(plot, &LogPlot::cursorMoved, this, &LogViewer::readCursor);
}

void LogViewer::appearance()
{
    setFont(shared_font());
    status->setWordWrap(true);
    message->setWordWrap(true);
    readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    columns->setMaximumWidth(300);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {openButton, wholeButton, pngButton, csvButton}) {
        b->setStyleSheet(Defines::activeButtonStyle);
        buttons->addWidget(b);
    }
    buttons->addWidget(status, 1);
    // Row 0 holds the buttons and status, row 1 the list and plot, and rows 2 to 4 the progress
    // bar, readout and message. Only row 1 and column 1 stretch, so the plot takes the extra
    // space.
    auto *grid = new QGridLayout(this);
    grid->addLayout(buttons, 0, 0, 1, 2);
    grid->addWidget(columns, 1, 0);
    grid->addWidget(plot, 1, 1);
    grid->addWidget(progress, 2, 0, 1, 2);
    grid->addWidget(readout, 3, 0, 1, 2);
    grid->addWidget(message, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    resize(1200, 700);
    update_text();
    // The export and whole-file buttons stay disabled until a load finds rows.
    pngButton->setEnabled(false);
    csvButton->setEnabled(false);
    wholeButton->setEnabled(false);
}

// Rebuilds every translated text, so it can run again after a language change. Once a file is
// loaded, it also relabels the items from their series index and refreshes the curve titles
// through showChecked.
void LogViewer::update_text()
{
    setWindowTitle(path.isEmpty() ? langua.translate("ViewerTitle")
                                  : langua.translate("ViewerTitle") + QStringLiteral(" - ") + path);
    openButton->setText(langua.translate("ViewerOpen"));
    wholeButton->setText(langua.translate("ViewerWholeFile"));
    pngButton->setText(langua.translate("ViewerExportPng"));
    csvButton->setText(langua.translate("ViewerExportCsv"));
    readout->setToolTip(langua.translate("ViewerHelp"));
    plot->setToolTip(langua.translate("ViewerHelp"));
    if (loaded) {
        status->setText(statusText());
        // Blocks the list's signals so the relabelling does not reach columnChanged.
        const QSignalBlocker block(columns);
        for (int i = 0; i < columns->count(); ++i)
            columns->item(i)->setText(labelOf(columns->item(i)->data(Qt::UserRole).toInt()));
        showChecked();
    }
}

void LogViewer::open(const QString &chosen, std::optional<Window> window)
{
    // Same order as the destructor: the old flag is raised before its job is deleted.
    if (cancel)
        cancel->store(true);
    delete job;
    path = chosen;
    recording = window;
    // Each load gets a fresh flag and counter. An older worker keeps only its own copies through
    // its captures, so it cannot move the new progress bar.
    cancel = std::make_shared<std::atomic<bool>>(false);
    percent = std::make_shared<std::atomic<int>>(0);
    progress->setValue(0);
    progress->setVisible(true);
    progressTimer->start();
    message->setText(keyText(langua, "ViewerLoading", {QDir::toNativeSeparators(path)}));
    for (QPushButton *b : {pngButton, csvButton, wholeButton})
        b->setEnabled(false);
    job = new BackgroundJob(
        [this, file = path, stop = cancel, share = percent]() -> BackgroundJob::Continuation {
            LogLoadOptions options;
            options.cancel = stop.get();
            options.progress = [share](int p) { share->store(p); };
            auto index = std::make_shared<const LogIndex>(LogLoader::load(file, options));
            return [this, file, index] { finishLoading(file, index); };
        },
        this);
}

void LogViewer::finishLoading(const QString &file, std::shared_ptr<const LogIndex> index)
{
    // Cleared before anything else, so loading() is already false for handlers of loadFinished.
    job = nullptr; // it deletes itself after this
    progressTimer->stop();
    progress->setVisible(false);
    loaded = std::move(index);
    plot->setIndex(loaded);
    fillColumns();
    // With an empty index the buttons stay disabled, the message names the file, and no recording
    // window is drawn.
    const bool any = !loaded->empty();
    for (QPushButton *b : {pngButton, csvButton, wholeButton})
        b->setEnabled(any);
    message->setText(any ? QString() : keyText(langua, "ViewerNoRows", {QDir::toNativeSeparators(file)}));
    if (recording && any)
        plot->setRecordingWindow(wallSeconds(recording->from), wallSeconds(recording->to),
                                 langua.translate("ViewerRecording"));
    // Refreshes the title with the new path and the status line; the signal is emitted last so
    // listeners see the finished state.
    update_text();
    emit loadFinished();
}

// The skipped and archived sentences are added only when their counts are above 0.
QString LogViewer::statusText() const
{
    QString text = keyText(
        langua, "ViewerLoaded",
        {QFileInfo(path).fileName(), QString::number(loaded->rows), QString::number(loaded->files.size())});
    if (loaded->skippedRows > 0)
        text +=
            QStringLiteral(" ") + keyText(langua, "ViewerSkipped", {QString::number(loaded->skippedRows)});
    if (loaded->archivedFiles > 0)
        text +=
            QStringLiteral(" ") + keyText(langua, "ViewerArchived", {QString::number(loaded->archivedFiles)});
    return text;
}

// `series` indexes loaded->series. Keys listed in Defines::outputValues are translated and other
// keys are shown as they are. The unit is appended in parentheses when it is not empty.
QString LogViewer::labelOf(int series) const
{
    const LogSeries &s = loaded->series[std::size_t(series)];
    const QString name = Defines::outputValues.contains(s.key) ? langua.translate(s.key) : s.key;
    return s.unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, s.unit);
}

// Columns in file order; a value logged under two unit systems is listed once per unit.
void LogViewer::fillColumns()
{
    const QSignalBlocker block(columns);
    columns->clear();
    // Sorts indices rather than items. The sort is stable, so series sharing a file column keep
    // their index order.
    std::vector<int> order(loaded->series.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return loaded->series[std::size_t(a)].column < loaded->series[std::size_t(b)].column;
    });
    for (const int s : order) {
        auto *item = new QListWidgetItem(labelOf(s), columns);
        // The series index is stored on the item because list order differs from series order;
        // every handler reads it back from here.
        item->setData(Qt::UserRole, s);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Right after the item is added, a count of 1 means it is the first item, so only the
        // first column starts ticked.
        item->setCheckState(columns->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    // Wide enough for the names, up to its maximum.
    columns->setMinimumWidth(std::min(columns->maximumWidth(), columns->sizeHintForColumn(0) + 40));
    showChecked();
}

void LogViewer::showKeys(const QStringList &keys)
{
    // With signals blocked, columnChanged does not run for these changes; showChecked is called
    // once at the end instead.
    const QSignalBlocker block(columns);
    // removeOne consumes one occurrence per match. A key given once ticks only its first item in
    // list order, and every item not matched is unticked.
    QStringList wanted = keys;
    for (int i = 0; i < columns->count(); ++i) {
        QListWidgetItem *item = columns->item(i);
        const QString &key = loaded->series[std::size_t(item->data(Qt::UserRole).toInt())].key;
        const bool on = wanted.removeOne(key);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    showChecked();
}

void LogViewer::columnChanged(QListWidgetItem *item)
{
    const QString unit = loaded->series[std::size_t(item->data(Qt::UserRole).toInt())].unit;
    const QStringList units = plot->units();
    // The plot holds curves of at most two units. Example: with MJ/m3 and mbar shown, ticking a °C
    // column is reverted and the message is shown. Unticking, or ticking a unit already shown,
    // passes.
    if (item->checkState() == Qt::Checked && units.size() == 2 && !units.contains(unit)) {
        // The revert would otherwise re-enter this handler through itemChanged.
        const QSignalBlocker block(columns);
        item->setCheckState(Qt::Unchecked);
        message->setText(langua.translate("ViewerTwoUnits"));
        return;
    }
    message->clear();
    showChecked();
}

void LogViewer::showChecked()
{
    QList<LogPlot::Shown> shown;
    for (int i = 0; i < columns->count(); ++i) {
        const QListWidgetItem *item = columns->item(i);
        if (item->checkState() == Qt::Checked) {
            const int series = item->data(Qt::UserRole).toInt();
            // Colours follow the position among ticked items, so unticking an earlier item shifts
            // the colours of later curves.
            shown << LogPlot::Shown{series, labelOf(series), Colors[shown.size() % Colors.size()]};
        }
    }
    plot->show(shown);
    // Refreshes the readout so it lists the new set of curves at the same cursor time.
    if (plot->cursor())
        readCursor(*plot->cursor());
}

void LogViewer::readCursor(double seconds)
{
    QStringList parts{wallText(seconds)};
    for (const EnvelopeCurve *curve : plot->curves()) {
        const auto value = loaded->valueAt(curve->series(), seconds);
        // No value at that time gives a dash, equal min and max give one number, and different
        // ones give a range.
        const QString number = !value ? QStringLiteral("–")
                               : value->min == value->max
                                   ? numberText(double(value->min))
                                   : QStringLiteral("%1 … %2").arg(numberText(double(value->min)),
                                                                   numberText(double(value->max)));
        // The title is HTML-escaped because the readout renders rich text.
        parts << QStringLiteral("<span style='color:%1'>%2: <b>%3</b></span>")
                     .arg(curve->color().name(), curve->title().text().toHtmlEscaped(), number);
    }
    readout->setText(parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
}

void LogViewer::exportPng()
{
    const QString target = askPngPath();
    if (target.isEmpty())
        return;
    QImageWriter writer(target, "png");
    // Saves the plot widget as currently rendered, at its on-screen size. A cancelled dialog
    // returns earlier and emits nothing.
    const bool ok = writer.write(plot->grab().toImage());
    message->setText(
        ok ? keyText(langua, "ViewerSaved", {QDir::toNativeSeparators(target)})
           : keyText(langua, "ViewerSaveFailed", {QDir::toNativeSeparators(target), writer.errorString()}));
    emit exportFinished(ok);
}

// The rows in view, read again from the files so that every value is exported as it was logged.
void LogViewer::exportCsv()
{
    const QString target = askCsvPath();
    if (target.isEmpty())
        return;
    // Columns in curve order, each named by its file column, unit and key.
    QList<LogCsvExport::Column> chosen;
    for (const EnvelopeCurve *curve : plot->curves()) {
        const LogSeries &s = loaded->series[std::size_t(curve->series())];
        chosen << LogCsvExport::Column{s.column, s.unit, s.key};
    }
    // The view is widened outward to whole seconds: 10.4 to 20.2 exports 10 to 21.
    const auto from = qint64(std::floor(plot->viewFrom()));
    const auto to = qint64(std::ceil(plot->viewTo()));
    csvButton->setEnabled(false);
    message->setText(langua.translate("ViewerExporting"));
    // The job is not stored in `job`, so loading() stays false and open() does not delete it. It
    // is parented to the window.
    new BackgroundJob(
        // Stopped with the loading: by closing the window or opening another file.
        [this, source = path, target, layout = loaded->layout, chosen, from, to, stop = cancel,
         timeTitle = langua.translate("ViewerDateTime")]() -> BackgroundJob::Continuation {
            QString error;
            const bool ok =
                LogCsvExport::write(source, target, layout, chosen, from, to, timeTitle, &error, stop.get());
            return [this, ok, target, error] {
                // Re-enabled whether or not the write succeeded.
                csvButton->setEnabled(true);
                message->setText(
                    ok ? keyText(langua, "ViewerSaved", {QDir::toNativeSeparators(target)})
                       : keyText(langua, "ViewerSaveFailed", {QDir::toNativeSeparators(target), error}));
                emit exportFinished(ok);
            };
        },
        this);
}
