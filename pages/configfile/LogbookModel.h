#pragma once
// The logbook entries of one device as a table, newest first, read page by page: a reset reads the
// newest page only, and a view asks for the next page (fetchMore) when it scrolls to the end. So what a
// reset or a new entry costs does not grow with the logbook, and the memory held grows only as far as
// the user scrolls. Main thread.
#include "logbook/LogbookEntry.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class Logbook;

class LogbookModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 100;
    static constexpr int ColumnCount = 8;

    // `cellText` turns an entry's column into what the table shows; `header` a column's title.
    using CellText = std::function<QString(const LogbookEntry &, int column)>;
    using HeaderText = std::function<QString(int column)>;
    LogbookModel(Logbook &logbook, CellText cellText, HeaderText header, QObject *parent = nullptr);

    // Drops what was read and reads the newest page of the device `serial`, of `kind` (empty: all).
    void reset(const QString &serial, const QString &kind);
    // Puts a new entry on top when it belongs to what is shown.
    void prepend(const LogbookEntry &entry);
    // The texts after a language change.
    void retranslate();

    const LogbookEntry &entry(int row) const { return rows.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    Logbook &logbook;
    CellText cellText;
    HeaderText header;
    QString serial;
    QString kind;
    std::vector<LogbookEntry> rows;
    bool complete = true; // the oldest entry has been read
};
