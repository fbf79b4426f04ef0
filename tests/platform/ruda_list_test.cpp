/*
 * Checks an intrusive list, whose links live inside the caller's records, and above all who owns a
 * record at each step. The last argument of ruda_list_add decides: 1 stores a copy, 0 links the
 * record itself and hands it to the list. Clearing frees what the list holds, while unlinking
 * gives a record back.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ruda_list.h"
#include "ruda_mem.h"

namespace {

struct Item {
    // Kept first, so a record and its link share one address and the list can treat the start of
    // any record as a link.
    ruda_list_link link;
    int value;
};

std::vector<int> values(const ruda_list_t& list)
{
    std::vector<int> out;
    for (auto* item = static_cast<Item*>(ruda_list_first(&list)); item;
         item = static_cast<Item*>(ruda_list_next(item)))
        out.push_back(item->value);
    return out;
}

TEST(RudaList, CopiesOnlyWhenAskedAndOwnsWhatItLinks)
{
    ruda_list_t list{};
    Item onStack{{}, 1};
    ASSERT_EQ(ruda_list_add(&list, &onStack, sizeof onStack, 0, 1), RUDA_OK);
    onStack.value = 99; // the list holds its own copy

    // Allocated with ruda_mem_calloc because a record linked without copying is later freed by the
    // list; a stack object could not be passed this way.
    auto* linked = static_cast<Item*>(ruda_mem_calloc(sizeof(Item)));
    linked->value = 2;
    ASSERT_EQ(ruda_list_add(&list, linked, sizeof *linked, 0, 0), RUDA_OK);
    linked->value = 3; // the list holds this very record
    EXPECT_EQ(ruda_list_add(&list, linked, sizeof *linked, 0, 0), RUDA_ERROR_INVALID_ARGUMENT)
        << "a record linked twice would loop";

    EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(ruda_list_len(&list), 2);
    EXPECT_EQ(static_cast<Item*>(ruda_list_first(&list))->link.next, &linked->link) << "walkable through link.next";
    EXPECT_EQ(ruda_list_clear(&list), RUDA_OK); // frees both: the sanitizer build sees no leak
    EXPECT_EQ(ruda_list_len(&list), 0);
    EXPECT_EQ(ruda_list_first(&list), nullptr);
}

TEST(RudaList, RemoveAndUnlinkKeepTheRestInOrder)
{
    ruda_list_t list{};
    std::vector<Item*> items;
    for (int i = 0; i < 4; ++i) {
        auto* item = static_cast<Item*>(ruda_mem_calloc(sizeof(Item)));
        item->value = i;
        ruda_list_add(&list, item, sizeof *item, 0, 0);
        items.push_back(item);
    }
    EXPECT_EQ(ruda_list_remove(&list, items[0]), RUDA_OK); // head
    // After this the record belongs to the test again and stays valid, which is why it can be
    // added to another list below.
    EXPECT_EQ(ruda_list_unlink(&list, items[3]), RUDA_OK); // tail, handed back
    EXPECT_EQ(ruda_list_unlink(&list, items[3]), RUDA_ERROR_NOT_FOUND);
    EXPECT_EQ(values(list), (std::vector<int>{1, 2}));

    ruda_list_t other{};
    ASSERT_EQ(ruda_list_add(&other, items[3], sizeof(Item), 0, 0), RUDA_OK) << "an unlinked record may move";
    // The refused removal must leave the record alone, since the other list still holds it and
    // frees it when cleared.
    EXPECT_EQ(ruda_list_remove(&list, items[3]), RUDA_ERROR_NOT_FOUND) << "not this list's record";
    EXPECT_EQ(ruda_list_remove(&list, items[1]), RUDA_OK);
    EXPECT_EQ(values(list), (std::vector<int>{2}));
    ruda_list_clear(&list);
    ruda_list_clear(&other);
    // A record must be at least as large as the link, so one byte less is refused even when a copy
    // is asked for.
    Item tooSmall{};
    EXPECT_EQ(ruda_list_add(&list, &tooSmall, sizeof(ruda_list_link) - 1, 0, 1), RUDA_ERROR_INVALID_ARGUMENT);
}

}
