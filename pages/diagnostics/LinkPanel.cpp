/*
 * Shows the link counters as a grid of labels, one Row per key from rowKeys, each with its
 * catalogue key, a name label and a value label. refresh takes one Counts snapshot from
 * LinkDiagnostics and writes each value label, found by its key. It runs on the RefreshMs timer
 * only between showEvent and hideEvent, after the reset button, and after each update_text. The
 * traffic button shows a TrafficWindow created with this panel as its parent.
 */
#include "LinkPanel.h"

#include "TrafficWindow.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/Language.h"
#include "ui/SharedFont.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Failure = LinkDiagnostics::Failure;

// The row of each failure kind, in the order of LinkDiagnostics::Failure.
const std::array<const char *, LinkDiagnostics::FailureKinds> failureKeys{
    "LinkTimeouts",    "LinkCrc",      "LinkWrongUnit",  "LinkWrongFunction",
    "LinkWrongLength", "LinkBadFrame", "LinkExceptions", "LinkDown"};

QStringList rowKeys()
{
    // Rows run in this order: requests, answers, one per failure kind, round trip, polls, last
    // error.
    QStringList keys{"LinkRequests", "LinkAnswers"};
    for (const char *key : failureKeys)
        keys << key;
    return keys << "LinkRoundTrip"
                << "LinkPolls"
                << "LinkLastError";
}

QString milliseconds(const std::optional<LinkDiagnostics::Micros> &t)
{
    // Example: a count of 1234 gives 1.234, printed with three significant digits as "1.23 ms";
    // 150000 gives "150 ms"; no value gives a dash.
    return t ? QString::number(double(t->count()) / 1000.0, 'g', 3) + QStringLiteral(" ms")
             : QStringLiteral("–");
}

} // namespace

LinkPanel::LinkPanel(LinkDiagnostics &linkDiagnostics, TrafficMonitor &trafficMonitor, QWidget *parent)
    : QWidget(parent), diagnostics(linkDiagnostics), traffic(trafficMonitor), langua(Language::instance())
{
    geometry();
    control();
    appearance();
}

void LinkPanel::geometry()
{
    group = new QGroupBox(this);
    for (const QString &key : rowKeys())
        rows.push_back(Row{key, new QLabel(group), new QLabel(group)});
    resetButton = new QPushButton(group);
    trafficButton = new QPushButton(group);
    // Given this panel as parent, it is deleted with the panel; its own Qt::Window flag makes it a
    // separate window.
    trafficWindow = new TrafficWindow(traffic, this);
}

void LinkPanel::control()
{
    refreshTimer.setInterval(RefreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &LinkPanel::refresh);
    connect(resetButton, &QPushButton::clicked, this, [this] {
        diagnostics.reset();
        refresh();
    });
    connect(trafficButton, &QPushButton::clicked, this, [this] {
        trafficWindow->show();
        trafficWindow->raise();
    });
    // Needs the labels and trafficWindow from geometry, and fills the value labels through its own
    // call to refresh.
    update_text();
    refresh();
}

void LinkPanel::appearance()
{
    group->setStyleSheet(Defines::consoleBlockStyle);
    group->setFont(shared_font());
    auto *grid = new QGridLayout(group);
    int r = 0;
    for (const Row &row : rows) {
        row.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(row.name, r, 0, Qt::AlignTop);
        grid->addWidget(row.value, r++, 1);
    }
    // Relies on "LinkLastError" being one of rowKeys; valueLabel returns null for any other key.
    valueLabel("LinkLastError")->setWordWrap(true);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addWidget(trafficButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, r++, 0, 1, 2);
    // The stretch on the empty row below the buttons keeps the rows packed at the top.
    grid->setRowStretch(r, 1);
    for (QPushButton *button : {resetButton, trafficButton})
        button->setStyleSheet(Defines::activeButtonStyle);
    auto *box = new QVBoxLayout(this);
    box->addWidget(group);
}

void LinkPanel::update_text()
{
    group->setTitle(langua.translate("LinkTitle"));
    for (const Row &row : rows)
        row.name->setText(langua.translate(row.key));
    resetButton->setText(langua.translate("LinkReset"));
    trafficButton->setText(langua.translate("LinkTraffic"));
    trafficWindow->update_text();
    refresh(); // the last error's row names a kind
}

void LinkPanel::refresh()
{
    const LinkDiagnostics::Counts c = diagnostics.counts();
    valueLabel("LinkRequests")->setText(QString::number(c.requests));
    valueLabel("LinkAnswers")->setText(QString::number(c.answers));
    // The index is cast to Failure, so failureKeys must follow the enum's order for each row to
    // show its own count.
    for (std::size_t kind = 0; kind < failureKeys.size(); ++kind)
        valueLabel(failureKeys[kind])->setText(failureText(static_cast<Failure>(kind), c));
    valueLabel("LinkRoundTrip")
        ->setText(milliseconds(c.rttMedian) + QStringLiteral(" / ") + milliseconds(c.rttP99));
    valueLabel("LinkPolls")->setText(QStringLiteral("%1 / %2").arg(c.freshPolls).arg(c.stalePolls));
    valueLabel("LinkLastError")->setText(lastErrorText(c));
}

QString LinkPanel::failureText(Failure kind, const LinkDiagnostics::Counts &counts) const
{
    const QString count = QString::number(counts.failed(kind));
    // Only exceptions get a breakdown, and only when at least one occurred.
    if (kind != Failure::Exception || counts.failed(kind) == 0)
        return count;
    // By code, as "code×count"; a code outside 1 to 11 as "?".
    QStringList byCode;
    const auto add = [&](std::size_t code, const QString &name) {
        if (counts.exceptions[code] > 0)
            byCode << name + QStringLiteral("×") + QString::number(counts.exceptions[code]);
    };
    // Codes from 1 up are listed first, then slot 0 last. Example: exceptions[2] = 3 and
    // exceptions[0] = 1, with a failed count of 4, gives "4 (2×3, ?×1)".
    for (std::size_t code = 1; code < counts.exceptions.size(); ++code)
        add(code, QString::number(code));
    add(0, QStringLiteral("?"));
    return count + QStringLiteral(" (") + byCode.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString LinkPanel::lastErrorText(const LinkDiagnostics::Counts &counts) const
{
    // Before any failure the row shows the translated "none" text.
    if (!counts.lastError)
        return langua.translate("LinkNone");
    const LinkDiagnostics::LastError &e = *counts.lastError;
    return QStringLiteral("%1 %2: %3")
        .arg(QDateTime::fromMSecsSinceEpoch(e.atMsecs).toString(QStringLiteral("HH:mm:ss")),
             langua.translate(failureKeys[static_cast<std::size_t>(e.kind)]), e.text);
}

QString LinkPanel::value(const QString &key) const
{
    const QLabel *label = valueLabel(key);
    // An unknown key gives an empty string rather than a null dereference.
    return label ? label->text() : QString();
}

QLabel *LinkPanel::valueLabel(const QString &key) const
{
    for (const Row &row : rows)
        if (row.key == key)
            return row.value;
    return nullptr;
}

void LinkPanel::showEvent(QShowEvent *event)
{
    // Refreshing before the timer starts makes the values current at once rather than 500 ms
    // later.
    refresh();
    refreshTimer.start();
    QWidget::showEvent(event);
}

void LinkPanel::hideEvent(QHideEvent *event)
{
    refreshTimer.stop();
    QWidget::hideEvent(event);
}
