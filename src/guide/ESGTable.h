#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <vector>

#include "PrimeTime.h"

// A named table of guide cells: column c is the service at position c of
// the guide's service list, row 0 the top of the guide. Cells are values.
// The cell reads (getIndexOfCell, getPrimeIndexOfCell) and copyTable take the
// table's non-recursive mutex; the other operations do not. Row first, column
// second wherever both are taken.
class ESGTable {
public:
    explicit ESGTable(QString name);
    ESGTable(const ESGTable&) = delete;
    ESGTable& operator=(const ESGTable&) = delete;

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

    int columnCount() const { return int(_columns.size()); }
    // The length of column 0; 0 without columns.
    int rowCount() const { return _columns.empty() ? 0 : int(_columns.front().size()); }
    bool checkSquare() const;

    void clearRows();
    void clear();
    // Every column is empty afterwards.
    void setColumnCount(int count);
    // Every column becomes count zero cells (or empty for 0).
    void setRowCount(int count);

    void setIndexOfCell(int row, int column, short index);
    void setPrimeIndexOfCell(int row, int column, const _PRIME_TIME_INDEX& cell);
    // The cell must lie inside the table.
    short getIndexOfCell(int row, int column);
    // The zero cell (index -1) outside the table.
    _PRIME_TIME_INDEX getPrimeIndexOfCell(int row, int column);
    short popIndexOfCell(int row, int column);
    // A copy of column i; empty outside the table.
    std::vector<_PRIME_TIME_INDEX> getRow(int i) const;

    void insert(int column, int row, const _PRIME_TIME_INDEX& cell);
    void append(int column, const _PRIME_TIME_INDEX& cell);
    void addIndex(int column, const _PRIME_TIME_INDEX& cell) { append(column, cell); }
    void deleteEmptyCells();
    // Pads every shorter column with empty cells carrying the time.
    void matchRowCount(const QDateTime& time);
    void setTopPrimeOfCell(int row, int column, bool on, const QDateTime& time);
    void setBottomPrimeOfCell(int row, int column, bool on, const QDateTime& time);

    // Locks this table, then the source per cell.
    void copyTable(ESGTable* source);
    // Appends the source's rows below this table's; takes no lock of its own.
    void appendTable(ESGTable* source);

    QString name() const { return _name; }

private:
    std::vector<std::vector<_PRIME_TIME_INDEX>> _columns;
    QMutex _mutex;
    QString _name;
};
