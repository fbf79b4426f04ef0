// A middleware plug-in with a provider task (id 950). When the manager asks
// it to start (256) it reports to queue 951 how many test records (interface
// 900) were registered at that moment; on 258 it answers 259 and ends.
#include <cstdio>

#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_task.h"
#include "velk_interface.h"
#include "velk_msg.h"

namespace {

constexpr int kTaskId = 950;
constexpr int kReportQueue = 951;
constexpr int kStartSeen = 7100;

ruda_task_t* g_task = nullptr;

int run(ruda_task_t* task)
{
    ruda_message* message = task->message;
    if (message->id == VELK_MSG_PROVIDER_INIT_REQUEST) {
        void** records = nullptr;
        int count = 0;
        ruda_manager_get_interfaces(900, &records, &count);
        ruda_mem_free(records);
        auto* seen = static_cast<velk_msg_value*>(ruda_msg_alloc(kStartSeen, sizeof(velk_msg_value)));
        seen->value = count;
        ruda_msg_post(kReportQueue, &seen->header);
        auto* reply = static_cast<velk_msg_value*>(ruda_msg_alloc(VELK_MSG_PROVIDER_INIT_RESPONSE, sizeof(velk_msg_value)));
        ruda_msg_post(message->sender, &reply->header);
    } else if (message->id == VELK_MSG_PROVIDER_DEINIT_REQUEST) {
        auto* reply = static_cast<ruda_message*>(ruda_msg_alloc(VELK_MSG_PROVIDER_DEINIT_RESPONSE, sizeof(ruda_message)));
        ruda_msg_post(message->sender, reply);
        task->running = 0;
    }
    ruda_mem_free(message);
    return 0;
}

}

extern "C" int ruda_init(void)
{
    auto* provider = static_cast<velk_provider_interface*>(ruda_mem_calloc(sizeof(velk_provider_interface)));
    provider->name = "TEST";
    provider->task_id = kTaskId;
    provider->provider_type = 99;
    ruda_manager_register_interface(VELK_INTERFACE_PROVIDER, provider);

    // A new record each start: the previous task has ended and been joined.
    ruda_mem_free(g_task);
    auto* task = g_task = static_cast<ruda_task_t*>(ruda_mem_calloc(sizeof(ruda_task_t)));
    std::snprintf(task->name, sizeof task->name, "TESTPROVIDER");
    task->task_id = kTaskId;
    task->running = 1;
    ruda_task_add_state(task, 0, "RUN", nullptr, run, 0);
    return ruda_task_req_create(task);
}
