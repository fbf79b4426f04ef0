/*
 * Checks that an attribute read is passed to the right getter and that its result comes back in
 * the type asked for. An object names its type, its row and its owner; the owner's kind tells how
 * to read its table, and the type and attribute pick the getter in it. The fake getters compute
 * their values from the row, so a result shows which getter ran and for which object.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "ruda_mem.h"
#include "velk_attribute.h"

namespace {

int idTimesTen(ruda_db_t*, int row, void* value)
{
    *static_cast<int*>(value) = row * 10;
    return 0;
}

// The text is allocated for the caller, who frees it with ruda_mem_free. 16 bytes fit the longest
// case: "row ", 11 characters for the lowest int and the end mark.
int nameOfRow(ruda_db_t*, int row, void* value)
{
    auto* text = static_cast<char*>(ruda_mem_calloc(16));
    std::snprintf(text, 16, "row %d", row);
    *static_cast<char**>(value) = text;
    return 0;
}

// The array also passes to the caller, who gets its pointer and count separately; row 5 gives 5
// and 6.
int twoValues(ruda_db_t*, int row, void* value)
{
    auto* array = static_cast<velk_int_array*>(value);
    array->values = static_cast<int32_t*>(ruda_mem_calloc(2 * sizeof(int32_t)));
    array->values[0] = row;
    array->values[1] = row + 1;
    array->count = 2;
    return 0;
}

TEST(VelkAttribute, ReadsGoToTheOwnersGetterForTheObjectType)
{
    // Zeroed, so an attribute that is not set below has a null getter.
    ruda_recorder_attribute_table recorderTable{};
    recorderTable.timer[VELK_ATTRIBUTE_START_TIME] = idTimesTen;
    recorderTable.recording[VELK_ATTRIBUTE_NAME] = nameOfRow;
    velk_object_owner recorder{VELK_OWNER_RECORDER, &recorderTable, nullptr};

    velk_esg_interface esg{};
    esg.attribute_getters[velk_esg_attribute_group(VELK_OBJECT_SERVICE)].get[VELK_ATTRIBUTE_IS_FREE] = idTimesTen;
    esg.attribute_getters[velk_esg_attribute_group(VELK_OBJECT_SERVICE)].get[VELK_ATTRIBUTE_SERVICE_TYPES] = twoValues;
    velk_object_owner provider{VELK_OWNER_PROVIDER, &esg, nullptr};

    velk_esg_object timer{VELK_OBJECT_TIMER, 3, &recorder};
    velk_esg_object recording{VELK_OBJECT_RECORDING, 4, &recorder};
    velk_esg_object service{VELK_OBJECT_SERVICE, 5, &provider};

    int number = 0;
    EXPECT_EQ(velk_attribute_get_int(&timer, VELK_ATTRIBUTE_START_TIME, &number), VELK_OK);
    EXPECT_EQ(number, 30);
    char* text = nullptr;
    EXPECT_EQ(velk_attribute_get_str(&recording, VELK_ATTRIBUTE_NAME, &text), VELK_OK);
    EXPECT_STREQ(text, "row 4");
    ruda_mem_free(text);
    EXPECT_EQ(velk_attribute_get_bool(&service, VELK_ATTRIBUTE_IS_FREE, &number), VELK_OK);
    // The getter wrote 5 * 10 = 50, and the bool read turns a nonzero value into 1.
    EXPECT_EQ(number, 1);
    int* values = nullptr;
    int count = 0;
    EXPECT_EQ(velk_attribute_get_array_int(&service, VELK_ATTRIBUTE_SERVICE_TYPES, &values, &count), VELK_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(values[1], 6);
    ruda_mem_free(values);

    // Attributes a getter table leaves empty, out of range, or objects without an owner.
    EXPECT_EQ(velk_attribute_get_int(&timer, VELK_ATTRIBUTE_NAME, &number), VELK_ERROR_NOT_FOUND);
    EXPECT_EQ(velk_attribute_get_int(&timer, 4000, &number), VELK_ERROR_NOT_FOUND);
    EXPECT_EQ(velk_attribute_get_int(&timer, -1, &number), VELK_ERROR_NOT_FOUND);
    // Without an owner there is no table to search, which is reported as a bad argument and not as
    // a missing attribute.
    velk_esg_object orphan{VELK_OBJECT_SERVICE, 1, nullptr};
    EXPECT_EQ(velk_attribute_get_int(&orphan, VELK_ATTRIBUTE_IS_FREE, &number), VELK_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(velk_attribute_get_int(nullptr, VELK_ATTRIBUTE_IS_FREE, &number), VELK_ERROR_INVALID_ARGUMENT);
}

}
