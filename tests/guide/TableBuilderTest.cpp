// The guide table builder over the channel model: slots around midnight and
// month ends, blocks of rows per slot, their marks and the slot lookups.
#include "GuideModel.h"

#include "ESGTableProcessThread.h"

#include <QSignalSpy>

namespace {

using guidetest::at;
using guidetest::setClock;

class TableBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { setClock(at(2026, 1, 31, 14, 30)); }
    void TearDown() override { CeClock::useSystemClock(); }

    void build()
    {
        builder.setServices(&guide.model);
        builder.startUpdates();
    }
    // The programme positions of a column, top to bottom.
    std::vector<int> column(int c)
    {
        std::vector<int> result;
        for (int r = 0; r < builder.rowCount(); ++r)
            result.push_back(builder.getIndexOfProgram(r, c));
        return result;
    }

    guidetest::GuideModel guide;
    ESGTableProcessThread builder;
};

TEST_F(TableBuilderTest, SlotsRunEightDaysFromTodaysMidnight)
{
    struct Case {
        const char* name;
        std::time_t now;
        int slotCount;
        QDateTime last;
    };
    const Case cases[] = {
        {"afternoon at a month's end", at(2026, 1, 31, 14, 30), 69, QDateTime(QDate(2026, 2, 8), QTime(12, 0))},
        {"midnight", at(2026, 2, 28, 0, 0), 64, QDateTime(QDate(2026, 3, 7), QTime(21, 0))},
        {"a minute before midnight", at(2026, 12, 31, 23, 59), 72, QDateTime(QDate(2027, 1, 8), QTime(21, 0))},
    };
    guide.addProgram(guide.addService("A"), at(2026, 1, 31, 6), at(2026, 1, 31, 7));
    guide.publish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ESGTableProcessThread fresh;
        setClock(c.now);
        fresh.setServices(&guide.model);
        QSignalSpy finished(&fresh, &ESGTableProcessThread::signal_finished);
        fresh.startUpdates();
        EXPECT_EQ(finished.count(), 1);
        const QList<_PRIME_TIME> slotList = fresh.getPrimeTimes();
        ASSERT_EQ(slotList.size(), c.slotCount);
        const QDate today = QDateTime::fromSecsSinceEpoch(c.now).date();
        EXPECT_EQ(slotList.first().start, QDateTime(today, QTime(0, 0)));
        EXPECT_EQ(slotList.first().end, QDateTime(today, QTime(2, 59, 59)));
        EXPECT_EQ(slotList.last().start, c.last);
        for (const _PRIME_TIME& slot : slotList)
            EXPECT_EQ(slot.start.date(), slot.end.date());
    }
}

TEST_F(TableBuilderTest, BlocksAlignServicesAndMarkTheirEdges)
{
    FakeService* a = guide.addService("A");
    FakeService* b = guide.addService("B");
    guide.addService("C");
    guide.addProgram(a, at(2026, 1, 31, 6, 0), at(2026, 1, 31, 7, 0));
    guide.addProgram(a, at(2026, 1, 31, 7, 0), at(2026, 1, 31, 8, 0));
    guide.addProgram(a, at(2026, 1, 31, 8, 59), at(2026, 1, 31, 9, 30));
    guide.addProgram(b, at(2026, 1, 31, 6, 30), at(2026, 1, 31, 9, 30));
    // Nothing starts between 09:00 and 17:59; the 18:00 and 21:00 slots
    // take the programmes by their start only, across midnight too.
    guide.addProgram(a, at(2026, 1, 31, 20, 59), at(2026, 1, 31, 21, 0));
    guide.addProgram(b, at(2026, 1, 31, 21, 0), at(2026, 1, 31, 23, 0));
    guide.addProgram(b, at(2026, 1, 31, 23, 59, 30), at(2026, 2, 1, 1, 0));
    // Over the month's end: the first slot of February.
    guide.addProgram(a, at(2026, 2, 1, 0, 30), at(2026, 2, 1, 2, 0));
    guide.publish();
    build();

    ASSERT_TRUE(builder.isDefaultDataAvailable());
    ASSERT_EQ(builder.columnCount(), 3);
    // Blocks of 06:00 (three rows), 18:00 (one), 21:00 (two), then 1 February 00:00 (one).
    EXPECT_EQ(column(0), (std::vector<int>{0, 1, 2, 3, -1, -1, 4}));
    EXPECT_EQ(column(1), (std::vector<int>{0, -1, -1, -1, 1, 2, -1}));
    EXPECT_EQ(column(2), (std::vector<int>(7, -1)));

    struct Mark {
        int row;
        bool top;
        bool bottom;
        QDateTime slot;
    };
    const QDate day(2026, 1, 31);
    const Mark marks[] = {
        {0, true, false, QDateTime(day, QTime(6, 0))},
        {1, false, false, QDateTime(day, QTime(6, 0))},
        {2, false, true, QDateTime(day, QTime(6, 0))},
        // A block of one row keeps its own slot with both marks.
        {3, true, true, QDateTime(day, QTime(18, 0))},
        {4, true, false, QDateTime(day, QTime(21, 0))},
        {5, false, true, QDateTime(day, QTime(21, 0))},
        {6, true, true, QDateTime(QDate(2026, 2, 1), QTime(0, 0))},
    };
    for (const Mark& mark : marks)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << mark.row << " column " << c);
            const _PRIME_TIME_INDEX cell = builder.getPrimeIndexOfProgram(mark.row, c);
            EXPECT_EQ(cell.topPrime, mark.top);
            EXPECT_EQ(cell.bottomPrime, mark.bottom);
            EXPECT_EQ(cell.getDateTime(), mark.slot);
        }
    EXPECT_EQ(builder.getPrimeIndexOfProgram(7, 0).index, -1);
    EXPECT_EQ(builder.getPrimeIndexOfProgram(0, 3).index, -1);

    // The row above each block's first row; a slot without a block has none.
    struct Lookup {
        QDateTime time;
        int row;
    };
    const Lookup lookups[] = {
        {QDateTime(day, QTime(7, 15)), 0},
        {QDateTime(day, QTime(20, 59, 59)), 2},
        {QDateTime(day, QTime(21, 0)), 3},
        {QDateTime(QDate(2026, 2, 1), QTime(2, 59, 59)), 5},
        {QDateTime(day, QTime(9, 0)), -1},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.time.toString(Qt::ISODate).toStdString());
        const _PRIME_TIME slot = builder.getPrimeTime(lookup.time);
        ASSERT_TRUE(slot.start.isValid());
        EXPECT_LE(slot.start, lookup.time);
        EXPECT_GE(slot.end, lookup.time);
        EXPECT_EQ(builder.getRowIndexOfPrime(slot), lookup.row);
    }
    EXPECT_FALSE(builder.getPrimeTime(QDateTime(QDate(2026, 1, 30), QTime(12, 0))).start.isValid());
    EXPECT_EQ(builder.getCurrentPrimeTime().start, QDateTime(day, QTime(12, 0)));

    // The row of a programme by its position in the service's list.
    EXPECT_EQ(builder.getRowOfProgramIndex(1, 2), 5);
    EXPECT_EQ(builder.getRowOfProgramIndex(1, 3), -1);
}

TEST_F(TableBuilderTest, ANewDayRebuildsTheSlots)
{
    guide.addProgram(guide.addService("A"), at(2026, 1, 31, 22), at(2026, 2, 1, 1));
    guide.publish();
    QSignalSpy dateChanged(&builder, &ESGTableProcessThread::signal_primeTimeDateChanged);
    EXPECT_EQ(builder.getCurrentPrimeTime().start, QDateTime());
    build();
    EXPECT_EQ(dateChanged.count(), 0);
    EXPECT_EQ(builder.rowCount(), 1);

    // Past midnight the slots start from the new day; the programme that
    // started yesterday is placed nowhere.
    setClock(at(2026, 2, 1, 0, 0, 5));
    builder.startUpdates();
    EXPECT_EQ(dateChanged.count(), 1);
    EXPECT_EQ(builder.getPrimeTimes().first().start, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(builder.rowCount(), 0);

    // The same day of the next month is another day too.
    setClock(at(2026, 3, 1, 9, 0));
    builder.startUpdates();
    EXPECT_EQ(dateChanged.count(), 2);
    EXPECT_EQ(builder.getPrimeTimes().first().start.date(), QDate(2026, 3, 1));
    builder.startUpdates();
    EXPECT_EQ(dateChanged.count(), 2);
}

TEST_F(TableBuilderTest, StopAndRestart)
{
    guide.addProgram(guide.addService("A"), at(2026, 1, 31, 15), at(2026, 1, 31, 16));
    QSignalSpy finished(&builder, &ESGTableProcessThread::signal_finished);

    // Without services a pass touches nothing but still reports.
    build();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(builder.isDefaultDataAvailable());
    EXPECT_EQ(builder.rowCount(), 0);

    guide.publish();
    builder.stopUpdates();
    builder.processTable();
    ASSERT_TRUE(finished.wait(5000));
    builder.wait();
    EXPECT_FALSE(builder.isDefaultDataAvailable());

    builder.startUpdates();
    EXPECT_TRUE(builder.isDefaultDataAvailable());
    EXPECT_EQ(builder.rowCount(), 1);

    // A pass on the builder's own thread gives the same table.
    builder.clearContent();
    EXPECT_EQ(builder.columnCount(), 0);
    builder.processTable();
    ASSERT_TRUE(finished.wait(5000));
    builder.wait();
    EXPECT_EQ(builder.rowCount(), 1);
    EXPECT_EQ(builder.getIndexOfProgram(0, 0), 0);

    // The table without slotList: every programme position down each column.
    EXPECT_EQ(builder.servicesGetRowCount(), 1);
}

} // namespace
