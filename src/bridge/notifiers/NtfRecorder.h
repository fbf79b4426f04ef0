#pragma once

#include <QString>

#include "AbstractNotifier.h"

#include "MediaList.h"

// Recording requests of the views and the recorder's events and errors.
// The outputs are called on recorder threads; the signals reach the views
// and the controller queued.
class NtfRecorder : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override;
    NotifierType getType() override;

    virtual bool isAvailable() = 0;
    // A recording is running now (not the time shift).
    virtual bool isRecording() { return false; }
    virtual void record(MediaList* list, MediaObject* object) = 0;
    virtual void timeshift(MediaObject* object) = 0;
    virtual void removeRecording(MediaList* list, MediaObject* object) = 0;
    virtual void output_recordingActivating(MediaObject* object);
    virtual void output_recordingActive(MediaObject* object);
    virtual void output_recordingDeactivating(MediaObject* object);
    virtual void output_schedulingRemoved(MediaObject* object);
    virtual void output_deviceFull(MediaObject* object);
    virtual void output_error(QString heading, QString subheading, QString text);

signals:
    void signal_recordingActivating(MediaObject* obj);
    void signal_recordingActive(MediaObject* obj);
    void signal_recordingDeactivating(MediaObject* obj);
    void signal_schedulingRemoved(MediaObject* obj);
    void signal_deviceFull(MediaObject* obj);
    void signal_error(QString heading, QString subheading, QString text);
};
