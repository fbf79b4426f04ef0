/*
 * Sorts programmes into three-hour slot tables and joins these into the finished guide table. A
 * pass makes a new slot list when there is none or when it starts on another day, fills one table
 * per slot, stacks them in time order in _processTable and copies that to _esgTable. _primeTimes
 * and _primeTables are parallel lists: position k is the same slot in both. _stop is tested
 * between the stages, and _busy keeps two passes from overlapping. Readers keep seeing the last
 * complete table while a new one is built.
 */
#include "ESGTableProcessThread.h"

#include <QHash>

#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"

namespace {

constexpr int slotSeconds = 3 * 60 * 60;
const QString slotNameFormat = QStringLiteral("dd.MM hh:mm:ss");

// A day and its three-hour slot as one number.
qint64 slotKey(const QDate& date, int hour)
{
    // Eight slots a day keep the keys apart: 20:15 gives day * 8 + 6, 21:00 gives day * 8 + 7 and
    // the next midnight (day + 1) * 8. An invalid date gives -1, which no slot has.
    return date.isValid() ? date.toJulianDay() * 8 + hour / 3 : -1;
}

} // namespace

ESGTableProcessThread::ESGTableProcessThread(QObject* parent)
    : QThread(parent)
    , _esgTable(new ESGTable(QStringLiteral("_esgTable")))
    , _processTable(new ESGTable(QStringLiteral("_processTable")))
{
}

ESGTableProcessThread::~ESGTableProcessThread()
{
    // The thread has to be finished before the tables it works on are deleted.
    stopUpdates();
    deleteSlotTables();
    delete _esgTable;
    delete _processTable;
}

void ESGTableProcessThread::startUpdates()
{
    // Lifts an earlier stopUpdates; otherwise onePass would return at once.
    _stop = false;
    if (isRunning())
        return;
    onePass();
    emit signal_finished();
}

void ESGTableProcessThread::processTable()
{
    if (!isRunning())
        start(QThread::InheritPriority);
}

void ESGTableProcessThread::run()
{
    onePass();
    emit signal_finished();
}

void ESGTableProcessThread::stopUpdates()
{
    _stop = true;
    quit();
    wait();
}

void ESGTableProcessThread::clearContent()
{
    _processTable->clear();
    _esgTable->lock();
    _esgTable->clear();
    _esgTable->unlock();
}

short ESGTableProcessThread::getIndexOfProgram(int row, int column)
{
    // Read through the bounds-checked call, so a position outside the table gives -1 instead of an
    // exception.
    return _esgTable->getPrimeIndexOfCell(row, column).index;
}

_PRIME_TIME_INDEX ESGTableProcessThread::getPrimeIndexOfProgram(int row, int column)
{
    return _esgTable->getPrimeIndexOfCell(row, column);
}

int ESGTableProcessThread::getRowOfProgramIndex(int column, int programIndex)
{
    // Padding cells hold -1 and would match a negative index.
    if (programIndex < 0)
        return -1;
    const int rows = _esgTable->rowCount();
    for (int row = 0; row < rows; ++row)
        if (_esgTable->getPrimeIndexOfCell(row, column).index == programIndex)
            return row;
    return -1;
}

_PRIME_TIME ESGTableProcessThread::getPrimeTime(const QDateTime& time) const
{
    for (const _PRIME_TIME& slot : _primeTimes) {
        if (slot.start.date() == time.date() && slot.start.time() <= time.time() && slot.end.time() >= time.time())
            return slot;
    }
    return _PRIME_TIME();
}

_PRIME_TIME ESGTableProcessThread::getCurrentPrimeTime() const
{
    return getPrimeTime(MediaObject::currentDateTime());
}

int ESGTableProcessThread::getRowIndexOfPrime(const _PRIME_TIME& slot)
{
    const int rows = _esgTable->rowCount();
    for (int row = 0; row < rows; ++row) {
        // markPrimes marks the first row of a block in every column, so column 0 is enough. A slot
        // without programmes has no rows and is not found.
        const _PRIME_TIME_INDEX cell = _esgTable->getPrimeIndexOfCell(row, 0);
        if (!cell.topPrime)
            continue;
        const QDateTime time = cell.getDateTime();
        if (time.date() == slot.start.date() && time.time() >= slot.start.time() && time.time() <= slot.end.time())
            return row > 0 ? row - 1 : 0;
    }
    return -1;
}

int ESGTableProcessThread::servicesGetRowCount()
{
    if (!_services)
        return 0;
    int longest = 0;
    for (int c = 0; c < _services->count(); ++c) {
        if (FFService* service = _services->getService(c))
            longest = std::max(longest, service->count());
    }
    return longest;
}

void ESGTableProcessThread::createFullTable()
{
    _processTable->clear();
    if (!_services)
        return;
    const int columns = _services->count();
    const int rows = servicesGetRowCount();
    _processTable->setColumnCount(columns);
    _processTable->setRowCount(rows);
    for (int c = 0; c < columns; ++c) {
        FFService* service = _services->getService(c);
        const int programs = service ? service->count() : 0;
        for (int r = 0; r < rows; ++r)
            _processTable->setIndexOfCell(r, c, short(r < programs ? r : -1));
    }
}

void ESGTableProcessThread::deleteSlotTables()
{
    qDeleteAll(_primeTables);
    _primeTables.clear();
    _primeTimes.clear();
}

void ESGTableProcessThread::createPrimeTimeList()
{
    const QDateTime now = MediaObject::currentDateTime();
    QDateTime start(now.date(), QTime(0, 0));
    const QDateTime last = now.addDays(_primeDayCount);
    deleteSlotTables();
    // Slots start at today's midnight, past ones included, and run until now plus the day count.
    // At 13:00 with 8 days that is 64 slots and 5 more on the last day, starting at 0, 3, 6, 9 and
    // 12.
    while (start < last) {
        // One second short of the next start, as getPrimeTime counts both ends as inside.
        const QDateTime end = start.addSecs(slotSeconds - 1);
        _primeTimes.append(_PRIME_TIME(start, end));
        _primeTables.append(new ESGTable(start.toString(slotNameFormat) + QStringLiteral(" - ") + end.toString(slotNameFormat)));
        start = start.addSecs(slotSeconds);
    }
}

// A programme belongs to the slot whose day it starts on and whose three
// hours hold its start time; only the start places it. One walk over the
// programmes fills every slot table, each column in list order.
void ESGTableProcessThread::createPrimeTimeTables()
{
    const int columns = _services->count();
    QHash<qint64, int> slotOfStart;
    for (int k = 0; k < _primeTimes.size(); ++k) {
        const QDateTime& start = _primeTimes.at(k).start;
        slotOfStart.insert(slotKey(start.date(), start.time().hour()), k);
        _primeTables.at(k)->clear();
        _primeTables.at(k)->setColumnCount(columns);
    }
    for (int c = 0; c < columns; ++c) {
        FFService* service = _services->getService(c);
        if (!service)
            continue;
        const int programs = service->count();
        for (int j = 0; j < programs; ++j) {
            FFProgram* program = service->getProgram(j);
            if (!program)
                continue;
            const QDateTime begins = program->getStartDateTime();
            const auto slot = slotOfStart.constFind(slotKey(begins.date(), begins.time().hour()));
            // The cell carries the slot's start, not the programme's, and getRowIndexOfPrime goes
            // by it. Programmes that began before today or start after the last slot are left out.
            if (slot != slotOfStart.constEnd())
                _primeTables.at(*slot)->append(c, _PRIME_TIME_INDEX(short(j), _primeTimes.at(*slot).start,
                                                                    program->getId()));
        }
    }
    for (int k = 0; k < _primeTimes.size(); ++k) {
        // Padding comes first: markPrimes writes row 0 and the last row in all columns and would
        // throw on a shorter one.
        _primeTables.at(k)->matchRowCount(_primeTimes.at(k).start);
        markPrimes(k);
    }
}

// Every cell keeps the start of its own slot, the last row's too: a block of
// one row stays findable by its slot, and the view tells the slot after a
// bottom mark from the slot it closes.
void ESGTableProcessThread::markPrimes(int slot)
{
    ESGTable* table = _primeTables.at(slot);
    const int rows = table->rowCount();
    if (rows == 0)
        return;
    const QDateTime start = _primeTimes.at(slot).start;
    // No slot follows the last one, so it gets no bottom mark.
    const bool last = slot == _primeTimes.size() - 1;
    for (int c = 0; c < table->columnCount(); ++c) {
        table->setTopPrimeOfCell(0, c, true, start);
        if (!last)
            table->setBottomPrimeOfCell(rows - 1, c, true, start);
    }
}

void ESGTableProcessThread::onePass()
{
    // The order of the two tests matters: were _busy taken first, a stopped pass would return with
    // it still set and block all later ones.
    if (_stop || _busy.exchange(true))
        return;
    if (_services && _services->count() > 0) {
        if (_primeTimes.isEmpty()) {
            createPrimeTimeList();
        } else if (_primeTimes.first().start.date() != MediaObject::currentDateTime().date()) {
            createPrimeTimeList();
            emit signal_primeTimeDateChanged();
        }
        bool complete = false;
        if (!_stop) {
            createPrimeTimeTables();
            _processTable->clear();
            _processTable->setColumnCount(_services->count());
            if (!_stop) {
                for (ESGTable* table : _primeTables) {
                    if (table->rowCount() > 0)
                        _processTable->appendTable(table);
                }
                _defaultDataAvailable = false;
                complete = !_stop;
            }
        }
        // A stopped pass leaves the finished table untouched. The flag is raised again only after
        // the copy, so the view does not fill cells from a half-written table.
        if (complete) {
            _esgTable->copyTable(_processTable);
            _defaultDataAvailable = true;
        }
    }
    _busy = false;
}
