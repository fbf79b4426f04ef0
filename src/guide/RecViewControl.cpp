#include "RecViewControl.h"

RecViewControl::RecViewControl(QObject* parent) : PlaceholderViewControl(QStringLiteral("orvik-rec-view-control"), parent)
{
}
