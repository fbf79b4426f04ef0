// A middleware plug-in that only registers one record under test interface 900.
#include <cstring>

#include "ruda_manager.h"
#include "ruda_mem.h"

extern "C" int ruda_init(void)
{
    auto* record = static_cast<char*>(ruda_mem_calloc(16));
    std::strcpy(record, "record");
    return ruda_manager_register_interface(900, record);
}
