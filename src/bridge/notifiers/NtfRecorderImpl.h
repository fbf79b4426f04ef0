#pragma once

#include "NtfRecorder.h"

class RecorderHandler;

// Forwards the views' requests to the recorder handler, which passes them to
// the controller first; nothing happens while the recorder is unavailable.
class NtfRecorderImpl : public NtfRecorder {
    Q_OBJECT

public:
    explicit NtfRecorderImpl(RecorderHandler* handler);

    bool isAvailable() override;
    bool isRecording() override;
    void record(MediaList* list, MediaObject* object) override;
    void timeshift(MediaObject* object) override;
    void removeRecording(MediaList* list, MediaObject* object) override;

private:
    RecorderHandler* _handler;
};
