// Plug-ins fill the process-wide module table, so these tests run in a
// program of their own; each starts with no plug-in in the table and puts
// back what it found.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PipelineTestSupport.h"
#include "TempDir.h"
#include "ruda_mem.h"

namespace {

// The filter's output type and the one input type of the sink, so a byte stream has to pass the
// filter before the sink can take it.
const uint32_t kFilteredType = 0x7001;
uint32_t s_byteStream[] = {MH_DATATYPE_BYTESTREAM};
uint32_t s_filtered[] = {kFilteredType};

// Held by closeNamed while it appends to g_closed.
std::mutex g_closedMutex;
// Names in the order the elements closed. The steady clock never runs backwards, so neighbouring
// entries can be subtracted to get the gap between two closes.
std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> g_closed;

// Private data of a test element: makeNamed allocates it and closeNamed frees it.
struct Named {
    std::string name;
};

// Close hook: data is the Named that makeNamed put into init->data. The name is copied into the
// log before the delete that destroys it.
int closeNamed(void* data, mh_element*)
{
    auto* named = static_cast<Named*>(data);
    {
        std::lock_guard<std::mutex> lock(g_closedMutex);
        g_closed.emplace_back(named->name, std::chrono::steady_clock::now());
    }
    delete named;
    return 0;
}

// A filter that turns byte-stream packets into packets of its own type.
int filterReceived(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    // Goes on until pop_data returns non-zero, so one call handles whatever is queued. Each packet
    // popped belongs to this function and is released here.
    while (element->pop_data(stream, &packet, 0) == 0) {
        mediahandler_packet_release(packet);
        mh_packet* out = mediahandler_packet_new(kFilteredType, 1);
        // A packet that output_to_next turns down still belongs to the filter, so it is released
        // here; after a 0 it must not be touched again.
        if (element->output_to_next(element, out) != 0)
            mediahandler_packet_release(out);
    }
    return 0;
}

// End of the pipeline: empties the input and releases what it pops, passing nothing on.
int sinkReceived(mh_element* element, mh_inputstream* stream)
{
    mh_packet* packet = nullptr;
    while (element->pop_data(stream, &packet, 0) == 0)
        mediahandler_packet_release(packet);
    return 0;
}

// Declared ahead because the init functions name these, while their definitions in turn store the
// init functions.
int filterCapabilities(mh_capabilities* capabilities);
int sinkCapabilities(mh_capabilities* capabilities);

// Shared body of both init functions. It calls the plug-in's own capability function to fill the
// record, so the element is created with the same types the table advertises. The init parameters
// are deleted whether or not the creation succeeded, and its result goes back to the caller.
int makeNamed(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks, const char* name,
              mh_capabilities_function capabilities, mh_data_received_hook received)
{
    mh_capabilities record{};
    capabilities(&record);
    mediahandler_initparams* init = mediahandler_new_initparams();
    init->capabilities = &record;
    init->close = closeNamed;
    init->data_received = received;
    init->data = new Named{name};
    int result = mediahandler_create(out, init, params, callbacks);
    mediahandler_delete_initparams(init);
    return result;
}

int filterInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return makeNamed(out, params, callbacks, "filter", filterCapabilities, filterReceived);
}

int sinkInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    return makeNamed(out, params, callbacks, "sink", sinkCapabilities, sinkReceived);
}

int filterCapabilities(mh_capabilities* capabilities)
{
    capabilities->kind = 0x1000009;
    capabilities->input_types = s_byteStream;
    capabilities->input_count = 1;
    capabilities->output_types = s_filtered;
    capabilities->output_count = 1;
    capabilities->init = filterInit;
    return 0;
}

// Sets no output fields: makeNamed passes a zeroed record, which leaves the sink with no outputs.
int sinkCapabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_SINK;
    capabilities->input_types = s_filtered;
    capabilities->input_count = 1;
    capabilities->init = sinkInit;
    return 0;
}

// Kind 0 still registers and takes a slot, but the record joins none of a controller's lists.
int kindlessCapabilities(mh_capabilities* capabilities)
{
    capabilities->kind = 0;
    return 0;
}

// Capability functions of their own, to fill the table.
template <uint32_t N>
int numberedCapabilities(mh_capabilities* capabilities)
{
    // Storing N gives each instantiation a different body, so a linker that folds identical
    // functions cannot give two of them one address and make them count as one plug-in.
    capabilities->kind = 0;
    capabilities->output_count = N;
    return 0;
}

// Ten are enough: nine fill the slots registerPlugins leaves free, and the last finds the table
// full.
const mh_capabilities_function kFillers[] = {
    numberedCapabilities<1>, numberedCapabilities<2>, numberedCapabilities<3>, numberedCapabilities<4>,
    numberedCapabilities<5>, numberedCapabilities<6>, numberedCapabilities<7>, numberedCapabilities<8>,
    numberedCapabilities<9>, numberedCapabilities<10>,
};

// Saves the whole table but clears only the slots from MH_MODULE_FIRST_PLUGIN up, so the built-in
// modules stay available to the controllers under test.
class ModuleTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(std::begin(modules), std::end(modules), std::begin(m_found));
        for (int slot = MH_MODULE_FIRST_PLUGIN; slot < MH_MODULE_SLOTS; ++slot)
            modules[slot] = mh_module{};
    }
    // Runs after a failed ASSERT too, so a broken test does not leave its plug-ins to the next
    // one.
    void TearDown() override { std::copy(std::begin(m_found), std::end(m_found), std::begin(modules)); }

    // A failing ASSERT ends this helper only; the test that called it goes on.
    void registerPlugins()
    {
        ASSERT_EQ(ruda_mhcontrol_register_plugin(kindlessCapabilities), 0);
        ASSERT_EQ(ruda_mhcontrol_register_plugin(filterCapabilities), 0);
        ASSERT_EQ(ruda_mhcontrol_register_plugin(sinkCapabilities), 0);
    }

private:
    mh_module m_found[MH_MODULE_SLOTS];
};

TEST_F(ModuleTable, PlugInsJoinControllersMadeAfterThem)
{
    mh_controller* before = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&before), 0);
    registerPlugins();
    mh_controller* after = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&after), 0);
    // Read after the registration, so a controller that picked up plug-ins late would show here.
    EXPECT_EQ(before->sinks.count, 0u);
    EXPECT_EQ(before->filters.count, 5u);
    EXPECT_EQ(after->sinks.count, 1u);
    EXPECT_EQ(after->filters.count, 6u) << "the kindless record is dropped";
    EXPECT_EQ(after->sources.count, 3u);
    ruda_mhcontrol_delete(before);
    ruda_mhcontrol_delete(after);
}

// Delete stops everything, then takes each pipeline apart from its last
// element back to its source, 10 ms apart.
TEST_F(ModuleTable, DeleteTakesPipelinesApartLastElementFirst)
{
    registerPlugins();
    TempDir directory;
    std::string path = directory.file("input.ts");
    std::ofstream(path, std::ios::binary) << std::string(188 * 4, 'G');
    mh_controller* controller = nullptr;
    ASSERT_EQ(ruda_mhcontrol_create(&controller), 0);
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(controller, path.c_str()), 0);
    ASSERT_EQ(ruda_mhcontrol_open_mediafile(controller, path.c_str()), 0);
    // The elements are linked while data flows, so the delete has to wait until both pipelines
    // hold reader, filter and sink.
    ASSERT_TRUE(waitUntil([&] {
        std::vector<std::vector<mh_element*>> pipelines = pipelineElements(controller);
        return pipelines.size() == 2 && pipelines[0].size() == 3 && pipelines[1].size() == 3;
    }));
    for (mh_pipeline* pipeline : pipelinesOf(controller))
        EXPECT_EQ(pipeline->sink_attached, 1);
    // Leaves in the list only what the delete below closes.
    g_closed.clear();
    ASSERT_EQ(ruda_mhcontrol_delete(controller), 0);
    std::vector<std::string> order;
    for (const auto& closed : g_closed)
        order.push_back(closed.first);
    EXPECT_EQ(order, (std::vector<std::string>{"sink", "filter", "sink", "filter"})) << "the readers close unnamed";
    // Covers the step from the first pipeline's filter to the second one's sink as well.
    for (size_t i = 1; i < g_closed.size(); ++i)
        EXPECT_GE(g_closed[i].second - g_closed[i - 1].second, std::chrono::milliseconds(10));
}

// A plug-in registers again at every start of the middleware: it keeps its
// one slot.
TEST_F(ModuleTable, HoldsTwelvePlugInsEachOnce)
{
    registerPlugins();
    // The second round must succeed without taking slots: 12 less 3 leaves the 9 expected below.
    registerPlugins();
    int free = 0;
    for (int slot = MH_MODULE_FIRST_PLUGIN; slot < MH_MODULE_SLOTS; ++slot)
        free += modules[slot].get_capabilities == nullptr;
    EXPECT_EQ(free, 9);
    for (int i = 0; i < free; ++i)
        EXPECT_EQ(ruda_mhcontrol_register_plugin(kFillers[i]), 0);
    EXPECT_EQ(ruda_mhcontrol_register_plugin(kFillers[9]), 1) << "the thirteenth";
    // The table is full by now, yet a function it already holds is accepted, since it needs no new
    // slot.
    EXPECT_EQ(ruda_mhcontrol_register_plugin(sinkCapabilities), 0) << "one registered already";
}

}
