#include "AbstractViewControl.h"

void AbstractViewControl::setThemeConf(ThemeConf*)
{
}
