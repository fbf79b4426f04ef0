#pragma once

#include <QDateTime>

#include <cstdint>

// A three-hour slot of the guide ("prime time"), a slot date-time packed to
// the minute, and one guide cell: the position of a programme in its
// service's list, the slot it belongs to and whether it opens or closes the
// slot's block of rows. Plain values; all-zero date fields are no date.

struct _PRIME_DATE_TIME {
    std::int16_t minute = 0;
    std::int16_t hour = 0;
    std::int16_t day = 0;
    std::int16_t month = 0;
    std::int16_t year = 0;

    void setPrimeTime(const QDateTime& time)
    {
        const QTime t = time.time();
        const QDate d = time.date();
        minute = std::int16_t(t.minute());
        hour = std::int16_t(t.hour());
        day = std::int16_t(d.day());
        month = std::int16_t(d.month());
        year = std::int16_t(d.year());
    }
    // Local time; invalid for the zero date.
    QDateTime getDateTime() const { return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, 0)); }
};

struct _PRIME_TIME {
    _PRIME_TIME() = default;
    _PRIME_TIME(const QDateTime& slotStart, const QDateTime& slotEnd) : start(slotStart), end(slotEnd) {}

    QDateTime start; // hh:00:00, hh a multiple of 3
    QDateTime end;   // start + 10799 s, the same day
};

struct _PRIME_TIME_INDEX : _PRIME_DATE_TIME {
    _PRIME_TIME_INDEX() = default;
    _PRIME_TIME_INDEX(short programIndex, const QDateTime& slotStart, int id = -1) : index(programIndex), programId(id)
    {
        setPrimeTime(slotStart);
    }

    std::int16_t index = -1; // -1: an empty cell
    // The programme's id when the table was built: the list's positions move
    // as programmes arrive, the id names the same programme until the next build.
    int programId = -1;
    bool topPrime = false;
    bool bottomPrime = false;
};
