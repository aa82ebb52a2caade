#include "LogbookView.h"

#include "Client.h"
#include "Defines.h"
#include "Language.h"
#include "Logbook.h"
#include "SerialFileName.h"
#include "SharedFont.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QStringList Kinds{LogbookEntry::Login,     LogbookEntry::Write, LogbookEntry::Calibration,
                        LogbookEntry::ZeroSpan,  LogbookEntry::Boost, LogbookEntry::Clock,
                        LogbookEntry::Validation};
const QStringList Columns{"LogbookColTime", "LogbookColKind", "LogbookColWhat",     "LogbookColOld",
                          "LogbookColNew",  "LogbookColAck",  "LogbookColVerified", "LogbookColDetail"};

QString flagText(const std::optional<bool> &b)
{
    return b ? (*b ? QStringLiteral("✓") : QStringLiteral("✗")) : QString();
}

} // namespace

LogbookView::LogbookView(Logbook &logbook, Client &client, QWidget *parent)
    : QGroupBox(parent), logbook(logbook), client(client), langua(Language::instance())
{
    askExportPath = [this, &client] {
        return QFileDialog::getSaveFileName(this, langua.translate("LogbookExport"),
                                            SerialFileName::of(client.get_Onx_serial_number()) +
                                                QStringLiteral("_logbook.csv"),
                                            QStringLiteral("*.csv"));
    };
    geometry();
    control();
    appearance();
    update_text();
}

void LogbookView::geometry()
{
    kindFilter = new QComboBox(this);
    formatDropDown = new QComboBox(this);
    exportButton = new QPushButton(this);
    messageLabel = new QLabel(this);
    table = new QTableWidget(0, Columns.size(), this);
}

void LogbookView::control()
{
    connect(kindFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LogbookView::refresh);
    connect(exportButton, &QPushButton::clicked, this, &LogbookView::on_exportButton_clicked);
}

void LogbookView::appearance()
{
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 0.5px solid white; border-radius: 0px; margin-top: 15px; "
                       "margin-bottom: 7px; padding: 0px} QGroupBox::title {top:-18 ex;left: 10px;}"));
    setFont(shared_font());
    exportButton->setStyleSheet(Defines::activeButtonStyle);
    messageLabel->setWordWrap(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
    const int kindIndex = std::max(0, kindFilter->currentIndex());
    const int formatIndex = std::max(0, formatDropDown->currentIndex());
    {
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
    table->setHorizontalHeaderLabels(langua.translate(Columns));
    refresh();
}

QString LogbookView::kind() const
{
    const int i = kindFilter->currentIndex();
    return i > 0 ? Kinds.value(i - 1) : QString();
}

void LogbookView::refresh()
{
    const QString serial = client.get_Onx_serial_number();
    // Read first: a logbook that could not be opened so far is tried again.
    const std::vector<LogbookEntry> entries = logbook.entries(serial, kind());
    if (!logbook.isOpen())
        messageLabel->setText(langua.translate("ErrLogbookUnavailable").arg(logbook.lastError()));
    else
        messageLabel->setText(langua.translate("InfoLogbookDevice").arg(serial));
    table->setRowCount(static_cast<int>(entries.size()));
    for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
        const LogbookEntry &e = entries[static_cast<std::size_t>(r)];
        const QString cells[] = {e.at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 langua.translate("LogbookKind" + e.kind),
                                 e.what,
                                 e.oldValue,
                                 e.newValue,
                                 flagText(e.acknowledged),
                                 flagText(e.verified),
                                 e.detail};
        for (int c = 0; c < Columns.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void LogbookView::on_exportButton_clicked()
{
    const QString path = askExportPath();
    if (path.isEmpty())
        return;
    QString error;
    const bool comma = formatDropDown->currentIndex() == 0;
    if (Logbook::exportCsv(logbook.entries(client.get_Onx_serial_number(), kind()), path, comma, &error))
        messageLabel->setText(langua.translate("InfoLogbookExported").arg(QDir::toNativeSeparators(path)));
    else
        messageLabel->setText(
            langua.translate("ErrLogbookExport").arg(QDir::toNativeSeparators(path), error));
}
