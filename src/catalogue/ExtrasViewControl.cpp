#include "ExtrasViewControl.h"

#include "Logging.h"

namespace {
const char* const kSource = "src/catalogue/ExtrasViewControl";
}

ExtrasViewControl::ExtrasViewControl(QObject* parent)
    : PlaceholderViewControl(QStringLiteral("orvik-extras-view-control"), parent)
{
}

void ExtrasViewControl::setMediaObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setMediaObject() - invalid media object");
        return;
    }
    _object = object;
}
