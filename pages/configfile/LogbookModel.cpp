/*
 * Shows one device's logbook entries to Qt views as an eight-column table, read from the Logbook a
 * page of PageSize entries at a time. reset fixes the serial and kind filter and reads the first
 * page. The view calls fetchMore, gated by canFetchMore, to append the next page, and prepend puts
 * a new matching entry at row 0. Cell and header texts come from the two functions given to the
 * constructor, so retranslate only signals that all of them changed.
 */
#include "LogbookModel.h"

#include "logbook/Logbook.h"

LogbookModel::LogbookModel(Logbook &book, CellText cellFormatter, HeaderText headerText, QObject *parent)
    : QAbstractTableModel(parent), logbook(book), cellText(std::move(cellFormatter)),
      header(std::move(headerText))
{
}

void LogbookModel::reset(const QString &serialNumber, const QString &entryKind)
{
    beginResetModel();
    serial = serialNumber;
    kind = entryKind;
    rows = logbook.page(serial, kind, 0, PageSize);
    // A short page means the oldest entry was reached. For example, 37 entries read with PageSize
    // 100 sets complete, and canFetchMore then answers false. A full page of 100 leaves it false,
    // so a later fetchMore may read an empty page, which only sets complete.
    complete = rows.size() < std::size_t(PageSize);
    endResetModel();
}

void LogbookModel::prepend(const LogbookEntry &e)
{
    // An empty kind shows every kind, so only the serial has to match then; an entry of another
    // device or kind is dropped without touching the rows.
    if (e.serial != serial || (!kind.isEmpty() && e.kind != kind))
        return;
    beginInsertRows({}, 0, 0);
    rows.insert(rows.begin(), e);
    endInsertRows();
}

void LogbookModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int LogbookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int LogbookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogbookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cellText(entry(index.row()), index.column());
}

QVariant LogbookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return header(section);
}

bool LogbookModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !complete;
}

void LogbookModel::fetchMore(const QModelIndex &parent)
{
    // With no rows there is no last id to continue from.
    if (!canFetchMore(parent) || rows.empty())
        return;
    // The next page is asked for from the id of the last row held, so pages follow each other in
    // the logbook's order.
    std::vector<LogbookEntry> more = logbook.page(serial, kind, rows.back().id, PageSize);
    complete = more.size() < std::size_t(PageSize);
    if (more.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    endInsertRows();
}
