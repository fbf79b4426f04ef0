#pragma once

#include <QDateTime>
#include <QList>
#include <QThread>

#include <atomic>

#include "ESGTable.h"
#include "PrimeTime.h"

class FFServices;

// Turns the channel model into the guide's table: the coming days cut into
// three-hour slots, the programmes of every service that start in a slot
// stacked in that slot's block of rows, every block as high in all columns
// as its longest column, the first and last row of each block marked. A
// pass assembles the result aside and publishes it by one locked copy into
// the finished table, which the guide view reads cell by cell.
//
// The guide runs every pass on the GUI thread through startUpdates(); the
// thread body is kept for processTable(). The time is the engine's clock
// (MediaObject::currentDateTime), which tests set.
class ESGTableProcessThread : public QThread {
    Q_OBJECT

public:
    explicit ESGTableProcessThread(QObject* parent = nullptr);
    ~ESGTableProcessThread() override;

    void setServices(FFServices* services) { _services = services; }
    // One pass at once on the calling thread, then signal_finished().
    void startUpdates();
    // One pass on the builder's own thread.
    void processTable();
    void stopUpdates();
    void clearContent();

    bool isDefaultDataAvailable() const { return _defaultDataAvailable; }
    void setPrimeDayCount(int days) { _primeDayCount = days; }
    int getPrimeDayCount() const { return _primeDayCount; }

    int columnCount() const { return _esgTable->columnCount(); }
    int rowCount() const { return _esgTable->rowCount(); }
    short getIndexOfProgram(int row, int column);
    _PRIME_TIME_INDEX getPrimeIndexOfProgram(int row, int column);
    // The row of the given column whose cell holds the programme at that
    // position of its service's list; -1 when none does.
    int getRowOfProgramIndex(int column, int programIndex);

    // The slot containing the time; two null date-times when none does.
    _PRIME_TIME getPrimeTime(const QDateTime& time) const;
    _PRIME_TIME getCurrentPrimeTime() const;
    // The row above the slot's first row (0 for row 0); -1 when not found.
    int getRowIndexOfPrime(const _PRIME_TIME& slot);
    QList<_PRIME_TIME> getPrimeTimes() const { return _primeTimes; }

    int servicesGetRowCount();
    void createFullTable();

signals:
    // A pass that startUpdates or processTable performed has ended.
    void signal_finished();
    // A pass rebuilt the slot list because the first slot is no longer today.
    void signal_primeTimeDateChanged();

protected:
    void run() override;

private:
    void onePass();
    void createPrimeTimeList();
    void createPrimeTimeTables();
    void markPrimes(int slot);
    void deleteSlotTables();

    FFServices* _services = nullptr;
    ESGTable* _esgTable;
    ESGTable* _processTable;
    QList<_PRIME_TIME> _primeTimes;
    QList<ESGTable*> _primeTables;
    int _primeDayCount = 8;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _defaultDataAvailable{false};
    std::atomic<bool> _busy{false};
};
