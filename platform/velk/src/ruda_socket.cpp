#include "ruda_socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ruda_debug.h"

namespace {

int resolve(const ruda_socket_t* socket, addrinfo** found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socket->type == RUDA_SOCKET_UDP ? SOCK_DGRAM : SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (socket->mode == RUDA_SOCKET_BIND ? AI_PASSIVE : 0);
    const char* host = socket->host[0] ? socket->host : nullptr;
    int error = getaddrinfo(host, socket->service, &hints, found);
    if (error != 0) {
        ruda_debug_log("ruda_socket_open: %s:%s: %s", socket->host, socket->service, gai_strerror(error));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

}

extern "C" {

int ruda_socket_init(ruda_socket_t* socket, int type, int mode, int reserved, const char* host, const char* service)
{
    if (!socket || !service || (type != RUDA_SOCKET_TCP && type != RUDA_SOCKET_UDP) ||
        (mode != RUDA_SOCKET_BIND && mode != RUDA_SOCKET_CONNECT))
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::memset(socket, 0, sizeof *socket);
    socket->fd = -1;
    socket->type = type;
    socket->mode = mode;
    if ((host && std::strlen(host) >= sizeof socket->host) || std::strlen(service) >= sizeof socket->service)
        return RUDA_ERROR_TOO_LONG;
    std::snprintf(socket->host, sizeof socket->host, "%s", host ? host : "");
    std::snprintf(socket->service, sizeof socket->service, "%s", service);
    return RUDA_OK;
}

int ruda_socket_open(ruda_socket_t* socket)
{
    if (!socket || socket->fd >= 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    addrinfo* found = nullptr;
    if (resolve(socket, &found) != RUDA_OK)
        return RUDA_ERROR;
    int result = RUDA_ERROR;
    for (addrinfo* address = found; address; address = address->ai_next) {
        int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        bool ok;
        if (socket->mode == RUDA_SOCKET_BIND) {
            int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            ok = bind(fd, address->ai_addr, address->ai_addrlen) == 0 &&
                 (socket->type == RUDA_SOCKET_UDP || listen(fd, 8) == 0);
        } else {
            ok = connect(fd, address->ai_addr, address->ai_addrlen) == 0;
        }
        if (ok) {
            socket->fd = fd;
            result = RUDA_OK;
            break;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return result;
}

int ruda_socket_set_nonblocking_mode(ruda_socket_t* socket)
{
    if (!socket || socket->fd < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    int flags = fcntl(socket->fd, F_GETFL, 0);
    if (flags < 0 || fcntl(socket->fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return RUDA_ERROR;
    return RUDA_OK;
}

int ruda_socket_waitdata(ruda_socket_t* socket, int milliseconds)
{
    if (!socket || socket->fd < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    pollfd watched{socket->fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return RUDA_ERROR;
    return ready == 0 ? RUDA_ERROR_TIMEOUT : RUDA_OK;
}

int ruda_socket_accept(ruda_socket_t* listening, ruda_socket_t* connection, int flags)
{
    if (!listening || listening->fd < 0 || !connection)
        return RUDA_ERROR_INVALID_ARGUMENT;
    int fd = accept4(listening->fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return RUDA_ERROR;
    std::memset(connection, 0, sizeof *connection);
    connection->fd = fd;
    connection->type = RUDA_SOCKET_TCP;
    connection->mode = RUDA_SOCKET_CONNECT;
    return RUDA_OK;
}

int ruda_socket_read(ruda_socket_t* socket, void* buffer, size_t size, size_t* length)
{
    if (length)
        *length = 0;
    if (!socket || socket->fd < 0 || !buffer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    ssize_t count;
    do {
        count = recv(socket->fd, buffer, size, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? RUDA_ERROR_TIMEOUT : RUDA_ERROR;
    if (count == 0 && size > 0 && socket->type == RUDA_SOCKET_TCP)
        return RUDA_ERROR_END;
    if (length)
        *length = static_cast<size_t>(count);
    return RUDA_OK;
}

int ruda_socket_write(ruda_socket_t* socket, const void* bytes, size_t length)
{
    if (!socket || socket->fd < 0 || (!bytes && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t count = send(socket->fd, next, length, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A peer that takes nothing for 5 s is given up.
                pollfd watched{socket->fd, POLLOUT, 0};
                if (poll(&watched, 1, 5000) <= 0)
                    return RUDA_ERROR_TIMEOUT;
                continue;
            }
            return RUDA_ERROR;
        }
        next += count;
        length -= static_cast<size_t>(count);
    }
    return RUDA_OK;
}

int ruda_socket_close(ruda_socket_t* socket)
{
    if (!socket || socket->fd < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    close(socket->fd);
    socket->fd = -1;
    return RUDA_OK;
}

}
