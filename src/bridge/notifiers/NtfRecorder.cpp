/*
 * Raises one signal for each recorder event and leaves the recording requests to subclasses.
 * Object pointers are handed on as they are, without a copy or null test, so an object must stay
 * alive until queued receivers have run.
 */
#include "NtfRecorder.h"

QString NtfRecorder::getName() { return QStringLiteral("NtfRecorder"); }
AbstractNotifier::NotifierType NtfRecorder::getType() { return NOTIFIER_RECORDER; }
void NtfRecorder::output_recordingActivating(MediaObject* object) { emit signal_recordingActivating(object); }
void NtfRecorder::output_recordingActive(MediaObject* object) { emit signal_recordingActive(object); }
void NtfRecorder::output_recordingDeactivating(MediaObject* object) { emit signal_recordingDeactivating(object); }
void NtfRecorder::output_schedulingRemoved(MediaObject* object) { emit signal_schedulingRemoved(object); }
void NtfRecorder::output_deviceFull(MediaObject* object) { emit signal_deviceFull(object); }

void NtfRecorder::output_error(QString heading, QString subheading, QString text)
{
    emit signal_error(heading, subheading, text);
}
