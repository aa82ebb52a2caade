/*
 * Builds the logbook group box: a kind filter, a separator choice, an export button, a message
 * line and a table over a LogbookModel. The model calls back into this view for its texts,
 * cellText for cells and the translated Columns keys for headers. Reading depends on visibility:
 * refresh and add act at once only while shown, otherwise they set stale, and showEvent reloads a
 * stale view. Export passes logbook.entries for the current device and kind, not the model's paged
 * rows, to Logbook::exportCsv.
 */
#include "LogbookView.h"

#include "LogbookModel.h"
#include "LogbookText.h"
#include "catalogue/Defines.h"
#include "catalogue/GroupTitleStyle.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"
#include "device/Client.h"
#include "device/SerialFileName.h"
#include "logbook/Logbook.h"
#include "ui/SaveFolder.h"
#include "ui/SharedFont.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Order matches the kind filter's items after "All" at index 0; kind() maps index i to Kinds[i -
// 1].
const QStringList Kinds{LogbookEntry::Login,     LogbookEntry::Write, LogbookEntry::Calibration,
                        LogbookEntry::ZeroSpan,  LogbookEntry::Boost, LogbookEntry::Clock,
                        LogbookEntry::Validation};
// One catalogue key per model column, in the same order as cellText's cases.
const QStringList Columns{"LogbookColTime", "LogbookColKind", "LogbookColWhat",     "LogbookColOld",
                          "LogbookColNew",  "LogbookColAck",  "LogbookColVerified", "LogbookColDetail"};

QString flagText(const std::optional<bool> &b)
{
    // An unset flag gives an empty cell, so "not known" reads differently from false.
    return b ? (*b ? QStringLiteral("✓") : QStringLiteral("✗")) : QString();
}

} // namespace

LogbookView::LogbookView(Logbook &book, Client &sharedClient, QWidget *parent)
    : QGroupBox(parent), logbook(book), client(sharedClient), langua(Language::instance())
{
    // The suggested name is built each time the dialog opens, so it uses the serial connected at
    // that moment.
    askExportPath = [this, &sharedClient] {
        return SaveFolder::askSave(this, langua.translate("LogbookExport"),
                                   SerialFileName::of(sharedClient.get_Onx_serial_number()) +
                                       QStringLiteral("_logbook.csv"),
                                   QStringLiteral("*.csv"));
    };
    // The widgets and model must exist before control connects them and appearance lays them out.
    // update_text then fills the texts and ends in refresh, which only reads while visible.
    geometry();
    control();
    appearance();
    update_text();
}

LogbookView::~LogbookView()
{
    table->setModel(nullptr);
}

void LogbookView::geometry()
{
    kindFilter = new QComboBox(this);
    formatDropDown = new QComboBox(this);
    exportButton = new QPushButton(this);
    messageLabel = new QLabel(this);
    table = new QTableView(this);
    model = new LogbookModel(
        logbook, [this](const LogbookEntry &e, int column) { return cellText(e, column); },
        [this](int column) { return langua.translate(Columns.value(column)); }, this);
    table->setModel(model);
}

void LogbookView::control()
{
    // A kind change goes through refresh, so a hidden view only marks itself stale.
    connect(kindFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LogbookView::refresh);
    connect(exportButton, &QPushButton::clicked, this, &LogbookView::on_exportButton_clicked);
}

void LogbookView::appearance()
{
    setStyleSheet(Defines::fileBlockStyle);
    setFont(shared_font());
    exportButton->setStyleSheet(Defines::activeButtonStyle);
    messageLabel->setWordWrap(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Sized by the rows in view: measuring every row read would cost more with each page.
    table->horizontalHeader()->setResizeContentsPrecision(0);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setMinimumHeight(200);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(kindFilter, 0, 0);
    grid->addWidget(formatDropDown, 0, 2);
    grid->addWidget(exportButton, 0, 3);
    grid->setColumnStretch(1, 1);
    grid->addWidget(messageLabel, 1, 0, 1, 4);
    grid->addWidget(table, 2, 0, 1, 4);
}

void LogbookView::update_text()
{
    setTitle(langua.translate("LogbookTitle"));
    // On the first call both combos are empty and currentIndex is -1; the clamp selects "All" and
    // the comma format.
    const int kindIndex = std::max(0, kindFilter->currentIndex());
    const int formatIndex = std::max(0, formatDropDown->currentIndex());
    {
        // Blocking signals keeps clear and refill from triggering refresh for each change; refresh
        // runs once at the end.
        const QSignalBlocker hold(kindFilter);
        kindFilter->clear();
        kindFilter->addItem(langua.translate("LogbookAll"));
        for (const QString &k : Kinds)
            kindFilter->addItem(langua.translate("LogbookKind" + k));
        kindFilter->setCurrentIndex(kindIndex);
    }
    formatDropDown->clear();
    formatDropDown->addItems(langua.translate(QStringList{"SeparatorComma", "SeparatorSemiColon"}));
    formatDropDown->setCurrentIndex(formatIndex);
    exportButton->setText(langua.translate("LogbookExport"));
    model->retranslate();
    refresh();
}

QString LogbookView::kind() const
{
    const int i = kindFilter->currentIndex();
    // Index 0 ("All") and -1 give an empty kind, which the model reads as every kind.
    return i > 0 ? Kinds.value(i - 1) : QString();
}

void LogbookView::refresh()
{
    if (isVisible())
        reload();
    else
        stale = true;
}

void LogbookView::add(const LogbookEntry &entry)
{
    // A hidden or stale view does not prepend: the reload at the next show reads the newest page,
    // this entry included.
    if (isVisible() && !stale)
        model->prepend(entry);
    else
        stale = true;
}

void LogbookView::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    if (stale)
        reload();
}

void LogbookView::reload()
{
    // Cleared first, so an entry added after this reload is prepended again.
    stale = false;
    const QString serial = client.get_Onx_serial_number();
    // Read first: a logbook that could not be opened so far is tried again.
    model->reset(serial, kind());
    // Checked after reset, so the message reflects the open attempt that reset's read just made.
    if (!logbook.isOpen())
        messageLabel->setText(keyText(langua, "ErrLogbookUnavailable", {logbook.lastError()}));
    else
        messageLabel->setText(keyText(langua, "InfoLogbookDevice", {serial}));
}

QString LogbookView::cellText(const LogbookEntry &e, int column) const
{
    switch (column) {
    case 0:
        // Stored times are shown in local time, to the second.
        return e.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 1:
        return langua.translate("LogbookKind" + e.kind);
    case 2:
        return LogbookText::what(e.what);
    case 3:
        return LogbookText::value(e.what, e.oldValue);
    case 4:
        return LogbookText::value(e.what, e.newValue);
    case 5:
        return flagText(e.acknowledged);
    case 6:
        return flagText(e.verified);
    default:
        // Column 7, and any other, shows the detail text as stored.
        return e.detail;
    }
}

void LogbookView::on_exportButton_clicked()
{
    const QString path = askExportPath();
    if (path.isEmpty())
        return;
    QString error;
    // Index 0 is "SeparatorComma"; any other index exports with semicolons.
    const bool comma = formatDropDown->currentIndex() == 0;
    if (Logbook::exportCsv(logbook.entries(client.get_Onx_serial_number(), kind()), path, comma, &error)) {
        const QString exported = keyText(langua, "InfoLogbookExported", {QDir::toNativeSeparators(path)});
        messageLabel->setText(exported);
        print_file_written(exported, path);
    } else
        messageLabel->setText(keyText(langua, "ErrLogbookExport", {QDir::toNativeSeparators(path), error}));
}
