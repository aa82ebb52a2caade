/*
 * Shows TrafficMonitor frames, one line each, in a read-only, unwrapped text view. The window
 * tells the monitor it is open on show and closed on hide, and the FetchMs timer runs only in
 * between. Each fetch appends the frames numbered after shown and advances shown, so a frame is
 * never appended twice. Pause is a checkable button passed on to the monitor. Saving asks for a
 * file, suggested in the documents folder, and reports the result in the message label.
 */
#include "TrafficWindow.h"

#include "catalogue/Defines.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "device/TrafficMonitor.h"
#include "ui/SharedFont.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TrafficWindow::TrafficWindow(TrafficMonitor &trafficMonitor, QWidget *parent)
    : QWidget(parent, Qt::Window), monitor(trafficMonitor), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

void TrafficWindow::geometry()
{
    legend = new QLabel(this);
    view = new QPlainTextEdit(this);
    pauseButton = new QPushButton(this);
    saveButton = new QPushButton(this);
    message = new QLabel(this);
}

void TrafficWindow::control()
{
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Capping the lines at the monitor's capacity drops the oldest first, so the view holds at
    // most as many frames as the monitor keeps.
    view->setMaximumBlockCount(static_cast<int>(monitor.capacity()));
    pauseButton->setCheckable(true);
    fetchTimer.setInterval(FetchMs);
    connect(&fetchTimer, &QTimer::timeout, this, &TrafficWindow::fetch);
    connect(pauseButton, &QPushButton::toggled, this, &TrafficWindow::setPaused);
    connect(saveButton, &QPushButton::clicked, this, &TrafficWindow::chooseFile);
    update_text();
}

void TrafficWindow::appearance()
{
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (QWidget *w : {static_cast<QWidget *>(legend), static_cast<QWidget *>(message),
                       static_cast<QWidget *>(pauseButton), static_cast<QWidget *>(saveButton)})
        w->setFont(shared_font());
    message->setWordWrap(true);
    for (QPushButton *button : {pauseButton, saveButton})
        button->setStyleSheet(Defines::activeButtonStyle);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pauseButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(message, 1);
    auto *box = new QVBoxLayout(this);
    box->addWidget(legend);
    box->addWidget(view, 1);
    box->addLayout(buttons);
    resize(900, 520);
}

void TrafficWindow::update_text()
{
    setWindowTitle(langua.translate("LinkTraffic"));
    legend->setText(keyText(langua, "TrafficLegend", {QString::number(monitor.capacity())}));
    // The button names the action it will take: while checked (paused) it reads "Resume".
    pauseButton->setText(langua.translate(pauseButton->isChecked() ? "TrafficResume" : "TrafficPause"));
    saveButton->setText(langua.translate("TrafficSave"));
}

void TrafficWindow::fetch()
{
    // shown starts at 0, so the first fetch asks for every frame after number 0; after it, shown
    // is the number of the last frame appended.
    for (const TrafficMonitor::Frame &frame : monitor.framesAfter(shown)) {
        view->appendPlainText(TrafficMonitor::line(frame));
        shown = frame.number;
    }
}

void TrafficWindow::setPaused(bool paused)
{
    monitor.setPaused(paused);
    fetch(); // what came before the pause
    // Relabels the pause button for its new checked state.
    update_text();
}

void TrafficWindow::chooseFile()
{
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("traffic-%1.txt")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = QFileDialog::getSaveFileName(this, langua.translate("TrafficSave"), suggested);
    // An empty path means the dialog was cancelled; nothing is written.
    if (!path.isEmpty())
        saveTo(path);
}

bool TrafficWindow::saveTo(const QString &path)
{
    QString error;
    const bool saved = monitor.save(path, error);
    message->setText(saved ? keyText(langua, "InfoTrafficSaved", {QDir::toNativeSeparators(path)})
                           : keyText(langua, "ErrTrafficSave", {QDir::toNativeSeparators(path), error}));
    return saved;
}

void TrafficWindow::showEvent(QShowEvent *event)
{
    // The monitor is told it is open before the first fetch, and fetch runs at once so the view is
    // current without waiting 250 ms.
    monitor.setOpen(true);
    fetch();
    fetchTimer.start();
    QWidget::showEvent(event);
}

void TrafficWindow::hideEvent(QHideEvent *event)
{
    monitor.setOpen(false);
    fetchTimer.stop();
    // A last fetch after the timer stops shows frames from since the last tick; shown keeps its
    // value, so reopening continues from there.
    fetch();
    QWidget::hideEvent(event);
}
