/*
 * Keeps guide cells as one vector per column, so columns can differ in length while append, insert
 * or deleteEmptyCells work on them. matchRowCount evens the lengths out again, and because the row
 * count is read from column 0, it has to run before anything relies on that count. Indexed writes
 * go through at() and throw std::out_of_range outside the table, for a negative number too, as it
 * turns into a huge size_t. Columns must exist before cells are added to them.
 */
#include "ESGTable.h"

#include <algorithm>

ESGTable::ESGTable(QString name) : _name(std::move(name)) {}

bool ESGTable::checkSquare() const
{
    const size_t rows = _columns.empty() ? 0 : _columns.front().size();
    return std::all_of(_columns.begin(), _columns.end(), [rows](const auto& column) { return column.size() == rows; });
}

void ESGTable::clearRows()
{
    for (auto& column : _columns)
        column.clear();
}

void ESGTable::clear()
{
    clearRows();
    _columns.clear();
}

void ESGTable::setColumnCount(int count)
{
    clearRows();
    _columns.resize(size_t(std::max(0, count)));
}

void ESGTable::setRowCount(int count)
{
    if (count <= 0) {
        clearRows();
        return;
    }
    for (auto& column : _columns)
        column.assign(size_t(count), _PRIME_TIME_INDEX());
}

void ESGTable::setIndexOfCell(int row, int column, short index)
{
    // Only the index changes; the rest of the cell stays.
    _columns.at(size_t(column)).at(size_t(row)).index = index;
}

void ESGTable::setPrimeIndexOfCell(int row, int column, const _PRIME_TIME_INDEX& cell)
{
    _columns.at(size_t(column)).at(size_t(row)) = cell;
}

short ESGTable::getIndexOfCell(int row, int column)
{
    QMutexLocker locker(&_mutex);
    return _columns.at(size_t(column)).at(size_t(row)).index;
}

_PRIME_TIME_INDEX ESGTable::getPrimeIndexOfCell(int row, int column)
{
    QMutexLocker locker(&_mutex);
    if (row < 0 || column < 0 || column >= columnCount() || size_t(row) >= _columns[size_t(column)].size())
        return _PRIME_TIME_INDEX();
    return _columns[size_t(column)][size_t(row)];
}

short ESGTable::popIndexOfCell(int row, int column)
{
    auto& cells = _columns.at(size_t(column));
    const short index = cells.at(size_t(row)).index;
    // The cells below move up one row, in this column only.
    cells.erase(cells.begin() + row);
    return index;
}

std::vector<_PRIME_TIME_INDEX> ESGTable::getRow(int i) const
{
    if (i < 0 || i >= columnCount())
        return {};
    return _columns[size_t(i)];
}

void ESGTable::insert(int column, int row, const _PRIME_TIME_INDEX& cell)
{
    auto& cells = _columns.at(size_t(column));
    cells.insert(cells.begin() + std::clamp(row, 0, int(cells.size())), cell);
}

void ESGTable::append(int column, const _PRIME_TIME_INDEX& cell)
{
    _columns.at(size_t(column)).push_back(cell);
}

void ESGTable::deleteEmptyCells()
{
    for (auto& column : _columns)
        column.erase(std::remove_if(column.begin(), column.end(), [](const _PRIME_TIME_INDEX& cell) { return cell.index == -1; }),
                     column.end());
}

void ESGTable::matchRowCount(const QDateTime& time)
{
    size_t longest = 0;
    for (const auto& column : _columns)
        longest = std::max(longest, column.size());
    // Columns of 4, 6 and 0 cells all end up with 6; the added cells have index -1.
    for (auto& column : _columns)
        column.resize(longest, _PRIME_TIME_INDEX(-1, time));
}

void ESGTable::setTopPrimeOfCell(int row, int column, bool on, const QDateTime& time)
{
    _PRIME_TIME_INDEX& cell = _columns.at(size_t(column)).at(size_t(row));
    cell.topPrime = on;
    cell.setPrimeTime(time);
}

void ESGTable::setBottomPrimeOfCell(int row, int column, bool on, const QDateTime& time)
{
    _PRIME_TIME_INDEX& cell = _columns.at(size_t(column)).at(size_t(row));
    cell.bottomPrime = on;
    cell.setPrimeTime(time);
}

void ESGTable::copyTable(ESGTable* source)
{
    QMutexLocker locker(&_mutex);
    const int columns = source->columnCount();
    const int rows = source->rowCount();
    // Rows are dropped before the resize, and setRowCount then gives kept and new columns the same
    // number of fresh cells, so the writes below stay in range. The source must be another table:
    // the mutex held here is the one its cell reads would wait for.
    clearRows();
    _columns.resize(size_t(columns));
    setRowCount(rows);
    if (rowCount() != rows || columnCount() != columns)
        return;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            _columns[size_t(c)][size_t(r)] = source->getPrimeIndexOfCell(r, c);
}

void ESGTable::appendTable(ESGTable* source)
{
    if (source->columnCount() == 0 || source->rowCount() == 0)
        return;
    // The height is that of column 0, so the source has to be padded first. This table needs at
    // least as many columns, or append throws.
    const int rows = source->rowCount();
    for (int d = 0; d < source->columnCount(); ++d)
        for (int r = 0; r < rows; ++r)
            append(d, source->getPrimeIndexOfCell(r, d));
}
