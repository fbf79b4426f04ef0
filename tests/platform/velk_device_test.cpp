/*
 * Runs the client's device calls against devices made by the fake and checks two things: what each
 * call returns and which events come back through the callbacks. The fixture registers one
 * collector for the whole range of device event ids, so an answer ends up in the shared answers
 * list. A test that looks at events issues its requests first, waits for the client events to be
 * delivered and only then reads the list. The fake's devices are cleared before and after each
 * test.
 */
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "ruda_manager.h"
#include "ruda_mem.h"
#include "velk_callback.h"
#include "velk_fake_device.h"

namespace {

// The callback appends under the mutex, while the tests read events without it, so they do that
// only after ruda_manager_wait_client_events has returned RUDA_OK.
struct Answers {
    std::mutex mutex;
    std::vector<velk_event_data> events;
};

void keep(velk_event_data* event, void* user)
{
    auto* answers = static_cast<Answers*>(user);
    std::lock_guard<std::mutex> lock(answers->mutex);
    // Copies the whole struct, because the test reads it after the callback has returned.
    answers->events.push_back(*event);
}

class VelkDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        velk_fake_device_clear();
        // Both ends of the range are included, and the loop relies on the ids between them being
        // consecutive.
        for (int id = VELK_EVENT_DEVICE_ADDRESS_SET; id <= VELK_EVENT_RECEIVER_DEFAULTS_SET; ++id)
            velk_callback_add(nullptr, id, keep, &answers);
    }
    void TearDown() override
    {
        // Removal names the same id, function and user pointer as the registration; a callback
        // left behind would write into a destroyed fixture.
        for (int id = VELK_EVENT_DEVICE_ADDRESS_SET; id <= VELK_EVENT_RECEIVER_DEFAULTS_SET; ++id)
            velk_callback_remove(nullptr, id, keep, &answers);
        velk_fake_device_clear();
        ruda_mem_free(devices);
    }
    // The result points into the fixture's array, which lives until TearDown frees it. EXPECT is
    // used because ASSERT cannot leave a function that returns a value, so a caller may still get
    // null.
    velk_device* fetchOne()
    {
        int count = 0;
        EXPECT_EQ(velk_device_get(nullptr, &devices, &count), VELK_OK);
        EXPECT_EQ(count, 1);
        return devices;
    }

    Answers answers;
    velk_device* devices = nullptr;
};

constexpr uint32_t bit(int type)
{
    // Request type n is bit n of the mask, so type 3 gives 8.
    return 1u << type;
}

TEST_F(VelkDevice, NoDeviceGivesNoItems)
{
    // Starts at 7 so that a 0 afterwards shows the call wrote it.
    int count = 7;
    EXPECT_EQ(velk_device_get(nullptr, &devices, &count), VELK_ERROR_NO_ITEMS);
    EXPECT_EQ(devices, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(VelkDevice, AcceptedRequestIsAnsweredWithItsEvent)
{
    int id = velk_fake_device_add("Virtual stick", bit(VELK_DEVICE_REQUEST_SET_ADDRESS) |
                                                       bit(VELK_DEVICE_REQUEST_LIST_RECEIVERS));
    velk_device* device = fetchOne();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->name, "Virtual stick");
    EXPECT_EQ(velk_device_supports_request_type(device, VELK_DEVICE_REQUEST_LIST_RECEIVERS), 1);
    EXPECT_EQ(velk_device_supports_request_type(device, VELK_DEVICE_REQUEST_LIST_NETWORKS), 0);

    auto* address = static_cast<velk_device_address_request*>(ruda_mem_calloc(sizeof(velk_device_address_request)));
    std::strcpy(address->address, "192.168.0.10");
    address->port = 4464;
    // The answer 1 means refused here; any other value counts as accepted.
    EXPECT_NE(velk_device_execute_request(device, VELK_DEVICE_REQUEST_SET_ADDRESS, address), 1);
    EXPECT_NE(velk_device_execute_request(device, VELK_DEVICE_REQUEST_LIST_RECEIVERS, nullptr), 1);
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);

    // The events are expected in the order of the requests.
    ASSERT_EQ(answers.events.size(), 2u);
    EXPECT_EQ(answers.events[0].id, VELK_EVENT_DEVICE_ADDRESS_SET);
    EXPECT_EQ(answers.events[0].u.result, 1);
    const velk_event_data& list = answers.events[1];
    EXPECT_EQ(list.id, VELK_EVENT_RECEIVERS_LIST);
    ASSERT_EQ(list.u.receivers.count, 2u);
    EXPECT_EQ(list.u.receivers.receivers[0].current, 1);
    EXPECT_EQ(list.u.receivers.receivers[1].current, 0);
    // The receiver records sit where the event's byte layout puts them.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&list);
    int32_t secondCurrent;
    // Payload at byte 8, records of 268 bytes, current 264 bytes into a record: the second one is
    // read at 8 + 268 + 264 = 540.
    std::memcpy(&secondCurrent, bytes + 8 + 268 + 264, 4);
    EXPECT_EQ(secondCurrent, 0);

    velk_device_address_request seen{};
    EXPECT_EQ(velk_fake_device_last_request(id, VELK_DEVICE_REQUEST_SET_ADDRESS, &seen, sizeof seen), 1);
    EXPECT_STREQ(seen.address, "192.168.0.10");
    EXPECT_EQ(seen.port, 4464);
    // The sizes pin the payload layouts, so a new field or changed padding fails here.
    EXPECT_EQ(sizeof(velk_device_address_request), 50u);
    EXPECT_EQ(sizeof(velk_wifi_access_point_request), 100u);
    EXPECT_EQ(sizeof(velk_receiver_select_request), 264u);
}

TEST_F(VelkDevice, RefusedAndUnsupportedRequestsAnswerOneAndSendNothing)
{
    int id = velk_fake_device_add("Refusing", bit(VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT));
    velk_device* device = fetchOne();
    velk_fake_device_set_refused(id, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT, 1);
    // Four ways to be turned down: a supported type set to refuse, a type missing from the mask, a
    // number too large for a 32-bit mask, and no device.
    EXPECT_EQ(velk_device_execute_request(device, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT, ruda_mem_calloc(4)), 1);
    EXPECT_EQ(velk_device_execute_request(device, VELK_DEVICE_REQUEST_UPLOAD_FIRMWARE, ruda_mem_calloc(256)), 1);
    EXPECT_EQ(velk_device_execute_request(device, 99, nullptr), 1);
    EXPECT_EQ(velk_device_execute_request(nullptr, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT, nullptr), 1);
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    EXPECT_TRUE(answers.events.empty());
    // A refused request is not recorded either; no buffer is passed because only the 0 matters.
    EXPECT_EQ(velk_fake_device_last_request(id, VELK_DEVICE_REQUEST_SET_IDLE_TIMEOUT, nullptr, 0), 0);
}

TEST_F(VelkDevice, ConfiguredAnswerReplacesTheDefault)
{
    int id = velk_fake_device_add("Configured", bit(VELK_DEVICE_REQUEST_GET_CONFIGURATION));
    velk_device* device = fetchOne();
    velk_event_data answer{};
    answer.u.configuration.mode = 2;
    answer.u.configuration.count = 0;
    std::strncpy(answer.u.configuration.ssid, "Office", sizeof answer.u.configuration.ssid);
    // The answer is handed over without an event id, yet the event must arrive as
    // VELK_EVENT_WIFI_CONFIGURATION.
    ASSERT_EQ(velk_fake_device_set_answer(id, VELK_DEVICE_REQUEST_GET_CONFIGURATION, &answer), RUDA_OK);
    EXPECT_NE(velk_device_execute_request(device, VELK_DEVICE_REQUEST_GET_CONFIGURATION, nullptr), 1);
    ASSERT_EQ(ruda_manager_wait_client_events(5000), RUDA_OK);
    ASSERT_EQ(answers.events.size(), 1u);
    EXPECT_EQ(answers.events[0].id, VELK_EVENT_WIFI_CONFIGURATION);
    EXPECT_EQ(answers.events[0].u.configuration.mode, 2);
    EXPECT_STREQ(answers.events[0].u.configuration.ssid, "Office");
}

}
