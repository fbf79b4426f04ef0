#pragma once

#include "NtfScan.h"

class BroadCastPluginHandler;

class NtfScanImpl : public NtfScan {
    Q_OBJECT

public:
    explicit NtfScanImpl(BroadCastPluginHandler* handler);

    QMap<QString, QString> getCountriesAndFlags() override;
    // Only noted in the debug log; the location goes with the scan request.
    void setSelectedCountry(std::string country) override;

private:
    BroadCastPluginHandler* _handler;
};
