/*
 * One property is taken through unset, set, read and removed with no velk_init before it; the
 * caller frees each text it reads, and setting nullptr removes the value.
 */
#include <gtest/gtest.h>

#include "ruda_manager_property.h"
#include "ruda_mem.h"

namespace {

TEST(RudaManagerProperty, SetGetAndRemove)
{
    char* text = nullptr;
    EXPECT_EQ(ruda_manager_get_property(777001, &text), RUDA_ERROR_NOT_FOUND);
    EXPECT_EQ(text, nullptr);

    ASSERT_EQ(ruda_manager_set_property(777001, "42"), RUDA_OK);
    ASSERT_EQ(ruda_manager_get_property(777001, &text), RUDA_OK);
    EXPECT_STREQ(text, "42");
    ruda_mem_free(text);

    ASSERT_EQ(ruda_manager_set_property(777001, nullptr), RUDA_OK);
    EXPECT_EQ(ruda_manager_get_property(777001, &text), RUDA_ERROR_NOT_FOUND);
}

}
