/*
 * Default bodies for optional hooks; a notice is reported as not shown.
 */
#include "AbstractViewControl.h"

void AbstractViewControl::setThemeConf(ThemeConf*)
{
}

bool AbstractViewControl::showNotice(const QString&, const QString&, const QString&, int, bool)
{
    return false;
}
