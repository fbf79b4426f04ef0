/*
 * Holds the table of supported USB sticks and answers lookups by id, by index and for a firmware
 * path. The path does not come from the table's firmware column but from firmwareFor, which
 * decides by vendor, product and mode, so a new stick or firmware has to be entered in both
 * places.
 */
#include "sms12lite_generic.h"

#include <cstdio>
#include <cstring>

#include "ruda_manager.h"
#include "ruda_mem.h"

namespace {

constexpr const char* kNovaDvb = "dvb_nova_12mhz_b0.inp";
constexpr const char* kNovaIsdbt = "isdbt_nova_12mhz_b0.inp";
constexpr const char* kRioDvb = "dvb_rio.inp";
constexpr const char* kRioIsdbt = "isdbt_rio.inp";

// The firmware file by chip family: the product id alone selects it.
const char* firmwareFor(uint32_t vendorId, uint32_t productId, uint32_t mode)
{
    // The vendor only has to be one of these four; it is not matched with the product.
    if (vendorId != 0x187F && vendorId != 0x1D19 && vendorId != 0x2040 && vendorId != 0x3275)
        return "";
    switch (productId) {
    case 0x0080:
    case 0x0600:
        return mode == 5 ? kRioIsdbt : mode == 0 ? kRioDvb : "";
    case 0x0201:
    case 0x0202:
    case 0x3101:
    case 0x5500:
    case 0x5520:
        // Unlike the family above, this one also has a file for mode 1, the same as for mode 0.
        return mode == 5 ? kNovaIsdbt : mode == 0 || mode == 1 ? kNovaDvb : "";
    default:
        return "";
    }
}

}

extern "C" {

// The firmware column is indexed by device mode, so the ISDB-T file stands at index 5; the entries
// not listed, 6 to 10, are null. A row's position is the index that sms_adr_find_device returns
// and sms_adr_enumerate_personalities takes.
const sms_adr_personality prs_arr[SMS_ADR_PERSONALITIES] = {
    {"Siano Nice", 0x187F, 0x0202, {kNovaDvb, kNovaDvb, nullptr, nullptr, nullptr, kNovaIsdbt}},
    {"Siano Nova", 0x187F, 0x0201, {kNovaDvb, kNovaDvb, nullptr, nullptr, nullptr, kNovaIsdbt}},
    {"Orvik_tikku", 0x1D19, 0x3101, {kNovaDvb, kNovaDvb, nullptr, nullptr, nullptr, kNovaIsdbt}},
    {"Dexatek_SbtvdHD", 0x3275, 0x0080, {kRioDvb, nullptr, nullptr, nullptr, nullptr, kRioIsdbt}},
    {"Siano Rio", 0x187F, 0x0600, {kRioDvb, nullptr, nullptr, nullptr, nullptr, kRioIsdbt}},
    {"Hauppauge_MiniStick", 0x2040, 0x5500, {kNovaDvb, kNovaDvb, nullptr, nullptr, nullptr, kNovaIsdbt}},
    {"Hauppauge_Aero", 0x2040, 0x5520, {kNovaDvb, kNovaDvb, nullptr, nullptr, nullptr, kNovaIsdbt}},
};

int sms_adr_find_device(uint32_t vendor_id, uint32_t product_id)
{
    // The search runs from the end, so the last row would win among equal ids; the present rows
    // all differ.
    for (int row = SMS_ADR_PERSONALITIES - 1; row >= 0; --row) {
        if (prs_arr[row].vendor_id == vendor_id && prs_arr[row].product_id == product_id)
            return row;
    }
    return -1;
}

int sms_adr_is_device_supported(uint32_t vendor_id, uint32_t product_id)
{
    return sms_adr_find_device(vendor_id, product_id) >= 0 ? 1 : 0;
}

int sms_adr_get_firmware_path(uint32_t vendor_id, uint32_t product_id, uint32_t device_mode, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    const char* file = firmwareFor(vendor_id, product_id, device_mode);
    // Starts as null, so that a call that sets nothing reads as an empty directory.
    char* directory = nullptr;
    ruda_manager_get_lib_dir(&directory);
    const char* dir = directory ? directory : "";
    int written = 0;
    // The 1 is for the slash, and the strict comparison leaves room for the terminating zero:
    // "/lib" and "dvb_rio.inp" give 4 + 11 + 1 = 16, so the buffer needs at least 17.
    if (std::strlen(dir) + std::strlen(file) + 1 < static_cast<size_t>(length)) {
        std::snprintf(buffer, static_cast<size_t>(length), "%s/%s", dir, file);
        written = 1;
    }
    ruda_mem_free(directory);
    return written;
}

int sms_adr_get_num_personalities(void)
{
    return SMS_ADR_PERSONALITIES;
}

int sms_adr_enumerate_personalities(int index, uint32_t* vendor_id, uint32_t* product_id)
{
    // Here 1 means failure and 0 success, the reverse of the support test and the path function.
    if (index < 0 || index >= SMS_ADR_PERSONALITIES || !vendor_id || !product_id)
        return 1;
    *vendor_id = prs_arr[index].vendor_id;
    *product_id = prs_arr[index].product_id;
    return 0;
}

}
