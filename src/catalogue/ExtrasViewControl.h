#pragma once

#include <QPointer>

#include "MediaObject.h"
#include "PlaceholderViewControl.h"

// The extras view control. Stand-in until the extras view lands: it keeps
// the object whose extras it shows next.
class ExtrasViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit ExtrasViewControl(QObject* parent = nullptr);

    // A null object is refused with an error line.
    void setMediaObject(MediaObject* object);
    MediaObject* getMediaObject() const { return _object; }

private:
    QPointer<MediaObject> _object;
};
