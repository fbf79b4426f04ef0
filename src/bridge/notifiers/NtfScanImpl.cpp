/*
 * Takes the country list from the broadcast plug-in handler, or an empty map without one; a
 * selected country changes no state here.
 */
#include "NtfScanImpl.h"

#include "BroadCastPluginHandler.h"
#include "Logging.h"

NtfScanImpl::NtfScanImpl(BroadCastPluginHandler* handler) : _handler(handler) {}

QMap<QString, QString> NtfScanImpl::getCountriesAndFlags()
{
    return _handler ? _handler->getCountriesAndFlags() : QMap<QString, QString>();
}

void NtfScanImpl::setSelectedCountry(std::string country)
{
    debugPrintfStyle(msSinceStart(), "src/NtfScanImpl", __LINE__, "selected country %s", country.c_str());
}
