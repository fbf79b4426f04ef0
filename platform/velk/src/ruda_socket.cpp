/*
 * Wraps BSD sockets in a plain C interface whose state sits in a struct owned by the caller. The
 * init call records type, mode, host and service; opening then resolves them and leaves a bound or
 * connected descriptor in fd, where -1 stands for closed. Reads remember the sender of a datagram,
 * so that a reply can go out through ruda_socket_writeto. Results are RUDA codes, and arguments
 * are checked before a system call is made.
 */
#include "ruda_socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ruda_debug.h"

namespace {

// On success the caller owns the list in found and must release it with freeaddrinfo. The service
// has to be a port number in digits, since AI_NUMERICSERV rules out a lookup by name.
int resolve(const ruda_socket_t* socket, addrinfo** found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socket->type == RUDA_SOCKET_UDP ? SOCK_DGRAM : SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (socket->mode == RUDA_SOCKET_BIND ? AI_PASSIVE : 0);
    // An empty host becomes null: with AI_PASSIVE that yields the wildcard address for binding,
    // without it the loopback address for connecting.
    const char* host = socket->host[0] ? socket->host : nullptr;
    int error = getaddrinfo(host, socket->service, &hints, found);
    if (error != 0) {
        ruda_debug_log("ruda_socket_open: %s:%s: %s", socket->host, socket->service, gai_strerror(error));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

bool isGroupAddress(const addrinfo* address)
{
    if (address->ai_family == AF_INET)
        return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in*>(address->ai_addr)->sin_addr.s_addr));
    if (address->ai_family == AF_INET6)
        return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6*>(address->ai_addr)->sin6_addr);
    return false;
}

// A datagram socket bound to a group address receives the group's traffic
// only once it has joined the group.
bool joinGroup(int fd, const addrinfo* address)
{
    if (address->ai_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address->ai_addr);
        // A unicast address needs no membership and counts as success, so the caller can pass any
        // datagram address.
        if (!IN_MULTICAST(ntohl(ipv4->sin_addr.s_addr)))
            return true;
        ip_mreq request{};
        request.imr_multiaddr = ipv4->sin_addr;
        request.imr_interface.s_addr = htonl(INADDR_ANY);
        return setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
    }
    if (address->ai_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address->ai_addr);
        if (!IN6_IS_ADDR_MULTICAST(&ipv6->sin6_addr))
            return true;
        // The interface index stays zero, which leaves the choice of interface to the system, as
        // INADDR_ANY does for IPv4.
        ipv6_mreq request{};
        request.ipv6mr_multiaddr = ipv6->sin6_addr;
        return setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) == 0;
    }
    return true;
}

}

extern "C" {

// Overwrites the whole struct without closing anything, so it must not be used on a socket that is
// still open. A null host is stored as an empty string.
int ruda_socket_init(ruda_socket_t* socket, int type, int mode, int reserved, const char* host, const char* service)
{
    if (!socket || !service || (type != RUDA_SOCKET_TCP && type != RUDA_SOCKET_UDP) ||
        (mode != RUDA_SOCKET_BIND && mode != RUDA_SOCKET_CONNECT))
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::memset(socket, 0, sizeof *socket);
    // Zero is a valid descriptor, so the cleared struct needs -1 to count as closed. This is done
    // before the length check, so a name that is too long also leaves a closed socket.
    socket->fd = -1;
    socket->type = type;
    socket->mode = mode;
    // A name as long as its array is refused too, because the terminator needs the last byte.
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
    // Addresses are tried in the order the resolver gave them, and the first that works is kept. A
    // failed one costs only its own descriptor, closed at the end of the round.
    for (addrinfo* address = found; address; address = address->ai_next) {
        int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        bool ok;
        if (socket->mode == RUDA_SOCKET_BIND) {
            // Listeners rebind at once after a restart, and several receivers
            // may share a group; a unicast datagram port stays exclusive, so a
            // port taken twice is an error rather than a silent split.
            int on = 1;
            // The option must be set before bind, which is where the system checks whether the
            // port is in use.
            if (socket->type == RUDA_SOCKET_TCP || isGroupAddress(address))
                setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            ok = bind(fd, address->ai_addr, address->ai_addrlen) == 0 &&
                 (socket->type == RUDA_SOCKET_UDP ? joinGroup(fd, address) : listen(fd, 8) == 0);
            if (!ok)
                ruda_debug_log("ruda_socket_open: %s:%s: %s", socket->host, socket->service, std::strerror(errno));
        } else {
            // For a datagram socket this sends nothing; it fixes the peer that later send calls go
            // to.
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
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    int flags = fcntl(socket->fd, F_GETFL, 0);
    if (flags < 0 || fcntl(socket->fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return RUDA_ERROR;
    return RUDA_OK;
}

int ruda_socket_waitdata(ruda_socket_t* socket, int milliseconds)
{
    if (!socket || socket->fd < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // A hang-up or error also makes poll return, so RUDA_OK means that a read will not wait, not
    // that bytes have arrived. A negative time waits without limit.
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
    // The connection struct is replaced whole, so it must not hold an open descriptor. Its buffer
    // is null afterwards and has to be set after accepting, not before.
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
    // Without a buffer of its own the call reads into the one given to ruda_socket_set_buffer. If
    // none was set, buffer stays null and the check below refuses the call.
    if (socket && !buffer) {
        buffer = socket->buffer;
        size = socket->buffer_size;
    }
    if (!socket || socket->fd < 0 || !buffer)
        return RUDA_ERROR_INVALID_ARGUMENT;
    ssize_t count;
    if (socket->type == RUDA_SOCKET_UDP) {
        sockaddr_storage sender{};
        socklen_t senderLength = sizeof sender;
        do {
            // MSG_TRUNC makes the result the full size of the datagram even when it did not fit.
            // With 1500 bytes arriving for a size of 1000, count is 1500 and the caller gets
            // RUDA_ERROR_TOO_LONG with length 1500.
            count = recvfrom(socket->fd, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &senderLength);
        } while (count < 0 && errno == EINTR);
        if (count >= 0) {
            static_assert(sizeof sender <= sizeof socket->last_address.bytes, "sender address room");
            // The sender is stored before the size check, so it is known for an oversized datagram
            // too.
            std::memcpy(socket->last_address.bytes, &sender, senderLength);
            socket->last_address.length = senderLength;
            // Reported to the caller, whose log can keep a flood of them short.
            if (static_cast<size_t>(count) > size) {
                if (length)
                    *length = static_cast<size_t>(count);
                return RUDA_ERROR_TOO_LONG;
            }
        }
    } else {
        do {
            count = recv(socket->fd, buffer, size, 0);
        } while (count < 0 && errno == EINTR);
    }
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? RUDA_ERROR_TIMEOUT : RUDA_ERROR;
    // Zero bytes mean the peer has closed only on a stream and only if some were asked for; an
    // empty datagram is a valid read of length 0.
    if (count == 0 && size > 0 && socket->type == RUDA_SOCKET_TCP)
        return RUDA_ERROR_END;
    // The datagram fields describe the attached buffer alone; a read into other memory leaves them
    // as they were.
    if (buffer == socket->buffer) {
        socket->datagram = socket->buffer;
        socket->datagram_length = static_cast<size_t>(count);
    }
    if (length)
        *length = static_cast<size_t>(count);
    return RUDA_OK;
}

int ruda_socket_write(ruda_socket_t* socket, const void* bytes, size_t length)
{
    if (!socket || socket->fd < 0 || (!bytes && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    const char* next = static_cast<const char*>(bytes);
    // A stream may take only part of the bytes: if send accepts 600 of 1000, the next round offers
    // the remaining 400. With length 0 nothing is sent and the result is RUDA_OK.
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process.
        ssize_t count = send(socket->fd, next, length, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A peer that takes nothing for 5 s is given up.
                pollfd watched{socket->fd, POLLOUT, 0};
                // The limit applies to each stall, not to the whole write, so a slow peer that
                // keeps taking bytes is served for longer.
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
    // Marks the socket closed, so a second close is refused. Host and service are kept, and the
    // socket can be opened again without another init.
    socket->fd = -1;
    return RUDA_OK;
}

int ruda_socket_set_buffer(ruda_socket_t* socket, void* buffer, size_t size)
{
    if (!socket || !buffer || size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Only the pointer is kept: the memory remains the caller's and must outlive the reads that
    // use it.
    socket->buffer = static_cast<uint8_t*>(buffer);
    socket->buffer_size = size;
    // The old datagram pointer may refer to the previous buffer, so it is dropped.
    socket->datagram = nullptr;
    socket->datagram_length = 0;
    return RUDA_OK;
}

int ruda_socket_get_last_readaddr(ruda_socket_t* socket, ruda_socket_address_t* address)
{
    if (!socket || !address)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // The length stays zero until a datagram has been read, which marks the address as not yet
    // known.
    if (socket->last_address.length == 0)
        return RUDA_ERROR_NOT_FOUND;
    *address = socket->last_address;
    return RUDA_OK;
}

int ruda_socket_writeto(ruda_socket_t* socket, const ruda_socket_address_t* address, const void* bytes, size_t length)
{
    if (!socket || socket->fd < 0 || !address || address->length == 0 ||
        address->length > sizeof address->bytes || (!bytes && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    ssize_t count;
    // A datagram goes out whole or not at all, so only an interrupted call is repeated; there is
    // no remainder to send as in ruda_socket_write.
    do {
        count = sendto(socket->fd, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(address->bytes),
                       address->length);
    } while (count < 0 && errno == EINTR);
    if (count < 0 || static_cast<size_t>(count) != length) {
        ruda_debug_log("ruda_socket_writeto: %s", count < 0 ? std::strerror(errno) : "short send");
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

}
