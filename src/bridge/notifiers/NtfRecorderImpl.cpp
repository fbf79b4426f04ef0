/*
 * Each call goes to the recorder handler only after a check. The two queries answer false without
 * a handler, and the three requests ask isAvailable() first, which also covers the null pointer
 * before it is used.
 */
#include "NtfRecorderImpl.h"

#include "RecorderHandler.h"

NtfRecorderImpl::NtfRecorderImpl(RecorderHandler* handler) : _handler(handler) {}

bool NtfRecorderImpl::isAvailable() { return _handler && _handler->recorderAvailable(); }

bool NtfRecorderImpl::isRecording() { return _handler && _handler->isRecording(); }

void NtfRecorderImpl::record(MediaList* list, MediaObject* object)
{
    if (isAvailable())
        _handler->requestRecord(list, object);
}

void NtfRecorderImpl::timeshift(MediaObject* object)
{
    if (isAvailable())
        _handler->requestTimeshift(object);
}

void NtfRecorderImpl::removeRecording(MediaList* list, MediaObject* object)
{
    if (isAvailable())
        _handler->requestStopRecording(list, object);
}
