#include "ESGViewControl.h"

ESGViewControl::ESGViewControl(QObject* parent) : PlaceholderViewControl(QStringLiteral("orvik-program-guide-view-control"), parent) {}
