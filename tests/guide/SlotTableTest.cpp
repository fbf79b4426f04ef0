// The guide's table of cells: sizes, padding, copies and appends.
#include <gtest/gtest.h>

#include "ESGTable.h"

namespace {

// Builds small tables of programme indexes and checks their sizes, padding, copying, appending and
// deletion. A table is a list of columns that may differ in length; a cell holds a programme
// index, a slot time and two edge marks, and index -1 means no programme. The helpers fill a table
// from one list per column and read a column back as plain indexes. The cell lookups take the row
// first, while append and getRow take a column number. Where a table is copied or appended, the
// first column's length decides how many rows are taken.
const QDateTime slotStart(QDate(2026, 3, 2), QTime(6, 0));

// Columns of the given programme indexes.
void fill(ESGTable& table, const std::vector<std::vector<short>>& columns)
{
    // Setting the count empties the columns, even when the count stays the same, so a second fill
    // starts from nothing instead of appending to the first.
    table.setColumnCount(int(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c)
        for (short index : columns[c])
            table.append(int(c), _PRIME_TIME_INDEX(index, slotStart));
}

std::vector<short> indexes(ESGTable& table, int column)
{
    std::vector<short> result;
    // getRow takes a column number and gives that column's cells from top to bottom; a column
    // outside the table gives an empty list.
    for (const _PRIME_TIME_INDEX& cell : table.getRow(column))
        result.push_back(cell.index);
    return result;
}

TEST(SlotTable, NewTableAndSizes)
{
    ESGTable table(QStringLiteral("t"));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(table.checkSquare());
    _PRIME_TIME_INDEX outside = table.getPrimeIndexOfCell(0, 0);
    EXPECT_EQ(outside.index, -1);
    EXPECT_FALSE(outside.getDateTime().isValid());

    fill(table, {{1, 2}, {3}});
    EXPECT_FALSE(table.checkSquare());
    // Outside a short column is the zero cell, whatever the longer ones hold.
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 1).index, -1);
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 1).year, 0);
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 0).index, 2);

    // Setting the row count replaces what the columns held: the 1 and 2 of column 0 are gone and
    // three empty cells stand there. The columns themselves stay, even at zero rows.
    table.setRowCount(3);
    EXPECT_EQ(table.columnCount(), 2);
    EXPECT_EQ(indexes(table, 0), (std::vector<short>{-1, -1, -1}));
    EXPECT_EQ(table.getPrimeIndexOfCell(0, 1).year, 0);
    table.setRowCount(0);
    EXPECT_EQ(table.columnCount(), 2);
    EXPECT_EQ(table.rowCount(), 0);

    fill(table, {{1}, {2}});
    table.setColumnCount(2);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(table.getRow(1).empty());
    EXPECT_TRUE(table.getRow(2).empty());
}

TEST(SlotTable, MatchRowCountPadsShortColumnsWithTheTime)
{
    ESGTable table(QStringLiteral("t"));
    // The longest column has two cells, so the empty one gets two padding cells and the last one
    // gets one below its 6.
    fill(table, {{4, 5}, {}, {6}});
    const QDateTime later(QDate(2026, 3, 2), QTime(9, 0));
    table.matchRowCount(later);
    EXPECT_TRUE(table.checkSquare());
    EXPECT_EQ(indexes(table, 1), (std::vector<short>{-1, -1}));
    EXPECT_EQ(indexes(table, 2), (std::vector<short>{6, -1}));
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 2).getDateTime(), later);
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 0).getDateTime(), slotStart);
    EXPECT_FALSE(table.getPrimeIndexOfCell(1, 2).topPrime);

    // Equal columns stay as they are.
    table.matchRowCount(slotStart);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.getPrimeIndexOfCell(1, 2).getDateTime(), later);
}

TEST(SlotTable, CopyTakesTheFirstColumnsLength)
{
    ESGTable source(QStringLiteral("source"));
    ESGTable copy(QStringLiteral("copy"));
    fill(copy, {{9}});
    // Copying a table without columns also clears the target, so the 9 put in before does not
    // survive.
    copy.copyTable(&source);
    EXPECT_EQ(copy.columnCount(), 0);

    // Each index is 4 * column + row, so a cell copied to the wrong place shows at once. The marks
    // sit at row 0, column 1 and row 3, column 2, where swapped arguments would miss them.
    fill(source, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}});
    source.setTopPrimeOfCell(0, 1, true, slotStart);
    source.setBottomPrimeOfCell(3, 2, true, slotStart.addSecs(3 * 3600));
    copy.copyTable(&source);
    ASSERT_EQ(copy.columnCount(), 3);
    ASSERT_EQ(copy.rowCount(), 4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) {
            const _PRIME_TIME_INDEX a = source.getPrimeIndexOfCell(r, c);
            const _PRIME_TIME_INDEX b = copy.getPrimeIndexOfCell(r, c);
            EXPECT_EQ(a.index, b.index);
            EXPECT_EQ(a.topPrime, b.topPrime);
            EXPECT_EQ(a.bottomPrime, b.bottomPrime);
            EXPECT_EQ(a.getDateTime(), b.getDateTime());
        }

    ESGTable ragged(QStringLiteral("ragged"));
    // The first column sets four rows, so the two-cell column is filled up with zero cells of
    // index -1 and year 0, not with a slot time.
    fill(ragged, {{0, 1, 2, 3}, {4, 5}, {6, 7, 8, 9}});
    copy.copyTable(&ragged);
    EXPECT_TRUE(copy.checkSquare());
    EXPECT_EQ(indexes(copy, 1), (std::vector<short>{4, 5, -1, -1}));
    EXPECT_EQ(copy.getPrimeIndexOfCell(3, 1).year, 0);
}

TEST(SlotTable, AppendAndDeleteEmptyCells)
{
    ESGTable target(QStringLiteral("target"));
    target.setColumnCount(2);
    ESGTable firstEmpty(QStringLiteral("a"));
    // The first column is empty, so no rows are appended at all, and the 3 of the second column is
    // left out too.
    fill(firstEmpty, {{}, {3}});
    target.appendTable(&firstEmpty);
    EXPECT_EQ(target.getRow(1).size(), 0u);

    ESGTable block(QStringLiteral("b"));
    fill(block, {{1, 2}, {3, -1}});
    target.appendTable(&block);
    target.appendTable(&block);
    EXPECT_EQ(indexes(target, 1), (std::vector<short>{3, -1, 3, -1}));

    ESGTable sparse(QStringLiteral("c"));
    // Removing the two empty cells moves 7 up to row 1. A column of nothing but empty cells ends
    // with no cells.
    fill(sparse, {{5, -1, -1, 7}, {-1, -1}});
    sparse.deleteEmptyCells();
    EXPECT_EQ(indexes(sparse, 0), (std::vector<short>{5, 7}));
    EXPECT_TRUE(sparse.getRow(1).empty());

    EXPECT_EQ(sparse.popIndexOfCell(0, 0), 5);
    EXPECT_EQ(indexes(sparse, 0), (std::vector<short>{7}));
    sparse.insert(0, 0, _PRIME_TIME_INDEX(2, slotStart));
    EXPECT_EQ(indexes(sparse, 0), (std::vector<short>{2, 7}));
}

TEST(SlotTable, SlotDateTimeKeepsTheMinute)
{
    // A cell keeps its time to the minute: 14:35:50 comes back as 14:35:00.
    _PRIME_TIME_INDEX cell(3, QDateTime(QDate(2026, 3, 2), QTime(14, 35, 50)));
    EXPECT_EQ(cell.getDateTime(), QDateTime(QDate(2026, 3, 2), QTime(14, 35)));
    EXPECT_EQ(cell.index, 3);
    EXPECT_FALSE(cell.topPrime || cell.bottomPrime);
}

} // namespace
