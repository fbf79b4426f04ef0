/*
 * Turns the version and ISO build date, given as compile-time string macros, into values and one
 * translated display line.
 */
#include "BuildInfo.h"

#include "BuildDate.h"
#include "TimeTexts.h"

QString BuildInfo::version()
{
    return QStringLiteral(ORVIK_VERSION);
}

QDate BuildInfo::buildDate()
{
    return QDate::fromString(QStringLiteral(ORVIK_BUILD_DATE), Qt::ISODate);
}

QString BuildInfo::releaseLine()
{
    return tr("about.release%1%2").arg(version(), TimeTexts::format(buildDate(), QStringLiteral("LONGDATE")));
}
