#pragma once

#include <QDateTime>
#include <QVariant>

#include "MediaObject.h"

// One programme of a service in the channel model, with its start and end
// in local time.
class FFProgram : public MediaObject {
public:
    explicit FFProgram(QObject* parent = nullptr);

    bool init(AvContent* content, int pluginId) override;
    bool isRecorded() override;
    // Now (the engine's clock) lies in [start, end), across midnight too.
    bool isPlaying() override;

    virtual QString getStartTimeString(bool shortForm);
    virtual QString getStartDateString(bool shortForm);
    virtual QString getEndTimeString(bool shortForm);
    virtual QString getDurationTimeString(bool shortForm);
    virtual QDateTime getStartDateTime() const;
    virtual QDateTime getEndDateTime() const;
    virtual QTime getStartTime() const;
    virtual QTime getEndTime() const;
    virtual QDate getStartDate() const;
    virtual QDate getEndDate() const;
    virtual QVariant getData(int index);
    virtual void setData(int index, QVariant value);
    virtual void initTime();
    virtual void clearSets();

    QDateTime getStartDateTime() override { return _start; }
    QDateTime getEndDateTime() override { return _end; }
    using MediaObject::getDurationTimeString;
    using MediaObject::getEndTimeString;
    using MediaObject::getStartTimeString;

    // Bit 0 often watched, 1 recommended, 2 recorded, 3 reminded, 4 favourite.
    int getIndicationState();
    static bool lessThan(MediaObject* a, MediaObject* b);

private:
    QDateTime _start;
    QDateTime _end;
    QVariant _data[2];
};
