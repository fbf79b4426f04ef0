// The UDP source: receives datagrams on an address and port, on its own
// thread, and emits one packet per datagram. Its socket is bound when it
// starts, so that an input is listening once its open call returns. The
// thread sleeps until a datagram comes or the source stops, and reads what
// came at once before it sleeps again.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mh_element_build.h"
#include "mh_faults.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_mhcontrol.h"
#include "ruda_socket.h"
#include "ruda_thread.h"
#include "ruda_time.h"

namespace {

const size_t kBufferSize = 8192;
const int kOpenAttempts = 11;
uint32_t s_inputTypes[] = {MH_DATATYPE_BYTESTREAM};
uint32_t s_outputTypes[] = {MH_DATATYPE_UDP_PACKET};

struct UdpSource {
    volatile int stop = 0;
    ruda_socket_t socket{};
    uint8_t buffer[kBufferSize];
    ruda_thread_t thread = nullptr;
    mh_element* element = nullptr;
    ruda_socket_address_t lastSender{};
    char address[MH_ADDRESS_SIZE] = "";
    char port[MH_PORT_SIZE] = "";
    int started = 0;
    mh::FaultLog faults;
    int wake[2] = {-1, -1}; // a byte written here ends the thread's sleep
};

// Without a wake-up the thread still looks at the stop flag this often.
const int kLongestSleepMs = 1000;

// Sleeps until the socket has data or the source is woken; false when
// nothing is there to read.
bool waitForData(UdpSource* state)
{
    pollfd watched[2] = {{state->socket.fd, POLLIN, 0}, {state->wake[0], POLLIN, 0}};
    int ready;
    do {
        ready = poll(watched, state->wake[0] >= 0 ? 2 : 1, kLongestSleepMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0 || (watched[0].revents & POLLNVAL)) {
        ruda_time_sleep(50);
        return false;
    }
    // A pending socket error is read (and so cleared) like data.
    return watched[0].revents != 0 && !state->stop;
}

void wakeThread(UdpSource* state)
{
    if (state->wake[1] >= 0) {
        char byte = 1;
        ssize_t written = write(state->wake[1], &byte, 1);
        (void)written; // a full pipe wakes the thread all the same
    }
}

// Reads one datagram that is there; false when none is.
bool readDatagram(UdpSource* state, size_t* length)
{
    int read = ruda_socket_read(&state->socket, nullptr, 0, length);
    if (read == RUDA_ERROR_TOO_LONG) {
        state->faults.note("udp source: datagram of %zu bytes on port %s dropped (room for %zu)", *length,
                           state->port, kBufferSize);
        *length = 0;
        return true;
    }
    return read == RUDA_OK;
}

void* sourceThread(void* argument)
{
    auto* state = static_cast<UdpSource*>(argument);
    while (!state->stop) {
        if (!waitForData(state))
            continue;
        // Every datagram that came, then sleep again.
        size_t length = 0;
        while (!state->stop && readDatagram(state, &length)) {
            if (length == 0)
                continue;
            ruda_socket_get_last_readaddr(&state->socket, &state->lastSender);
            mh_packet* packet = mediahandler_packet_new(MH_DATATYPE_UDP_PACKET, length);
            if (!packet)
                continue;
            std::memcpy(packet->buffer, state->socket.datagram, length);
            packet->source_address = state->address;
            packet->source_port = state->port;
            if (!mh::offerUntilDelivered(state->element, packet, &state->stop, 50))
                break;
        }
    }
    // The port is free again once the source has stopped.
    ruda_socket_close(&state->socket);
    return nullptr;
}

void closeWake(UdpSource* state)
{
    for (int& fd : state->wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

int sourceStart(void* data, mh_element*)
{
    auto* state = static_cast<UdpSource*>(data);
    if (!state || state->started)
        return 1;
    state->started = 1;
    int attempt = 0;
    while (ruda_socket_open(&state->socket) != RUDA_OK) {
        if (++attempt == kOpenAttempts) {
            ruda_debug_log("udp source: cannot receive on %s port %s", state->address, state->port);
            return 1;
        }
    }
    // Reads take what is there and answer at once when nothing is.
    ruda_socket_set_nonblocking_mode(&state->socket);
    if (pipe(state->wake) == 0) {
        for (int fd : state->wake) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    } else {
        ruda_debug_log("udp source: no wake-up pipe; the thread looks at its stop flag every %d ms", kLongestSleepMs);
        state->wake[0] = state->wake[1] = -1;
    }
    if (ruda_thread_create(&state->thread, sourceThread, state) != RUDA_OK) {
        ruda_debug_log("udp source: no thread");
        ruda_socket_close(&state->socket);
        closeWake(state);
        return 1;
    }
    return 0;
}

int sourceStop(void* data, mh_element*)
{
    auto* state = static_cast<UdpSource*>(data);
    state->stop = 1;
    wakeThread(state);
    return 0;
}

int sourceClose(void* data, mh_element*)
{
    auto* state = static_cast<UdpSource*>(data);
    state->stop = 1;
    wakeThread(state);
    if (state->thread)
        ruda_thread_join(&state->thread, nullptr);
    if (state->socket.fd >= 0)
        ruda_socket_close(&state->socket);
    closeWake(state);
    delete state;
    return 0;
}

// Answers the last sender with what an element feeds into the source.
int sourceSend(mh_element* element, mh_inputstream* stream)
{
    auto* state = static_cast<UdpSource*>(element->data);
    mh_packet* packet = nullptr;
    if (element->pop_data(stream, &packet, 0) != 0)
        return 0;
    if (state->socket.fd >= 0)
        ruda_socket_writeto(&state->socket, &state->lastSender, packet->data, packet->length);
    mediahandler_packet_release(packet);
    return 0;
}

int sourceInit(mh_element** out, mh_open_params* params, mh_control_callbacks* callbacks)
{
    if (!out || !params)
        return 1;
    auto* state = new UdpSource;
    std::memcpy(state->address, params->address, sizeof state->address);
    std::memcpy(state->port, params->port, sizeof state->port);
    state->address[sizeof state->address - 1] = '\0';
    state->port[sizeof state->port - 1] = '\0';
    if (ruda_socket_init(&state->socket, RUDA_SOCKET_UDP, RUDA_SOCKET_BIND, 0, state->address, state->port) != RUDA_OK ||
        ruda_socket_set_buffer(&state->socket, state->buffer, sizeof state->buffer) != RUDA_OK) {
        ruda_debug_log("udp source: \"%s %s\" is no address and port", state->address, state->port);
        delete state;
        return 1;
    }
    mh::Hooks hooks;
    hooks.start = sourceStart;
    hooks.stop = sourceStop;
    hooks.close = sourceClose;
    hooks.dataReceived = sourceSend;
    if (mh::buildElement(&state->element, ruda_mh_udpsockethandler_get_capabilities, hooks, state, params,
                         callbacks) != 0) {
        delete state;
        return 1;
    }
    *out = state->element;
    return 0;
}

}

extern "C" int ruda_mh_udpsockethandler_get_capabilities(mh_capabilities* capabilities)
{
    capabilities->kind = MH_KIND_UDP_SOURCE;
    capabilities->input_types = s_inputTypes;
    capabilities->input_count = 1;
    capabilities->output_types = s_outputTypes;
    capabilities->output_count = 1;
    capabilities->single_instance = 0;
    capabilities->init = sourceInit;
    return 0;
}
