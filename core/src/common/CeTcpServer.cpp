/*
 * Binds a loopback port and hands accepted connections one by one to a single listener on the
 * server's own thread. InitServer claims the port and starts the thread; run then waits for
 * clients in short slices, so that it notices a cleared running flag, and offers each connection
 * several times. CloseServer only clears the flag and leaves the listening socket open, which lets
 * OpenServer resume on the same port once the old thread has been joined.
 */
#include "CeTcpServer.h"

#include "CeClock.h"
#include "CeMutex.h"
#include "CeTcpListener.h"
#include "StringUtils.h"
#include "ruda_debug.h"
#include "ruda_time.h"

namespace {

const int acceptWaitMs = 250;
// With the pause below, a connection refused at each offer is held for about 10 * 100 = 1000
// engine-clock milliseconds.
const int offers = 10;
// Between two offers of one connection, in engine-clock milliseconds.
const unsigned int offerPauseMs = 100;

// An fd of -1 marks a socket that is not open; the closing code tests for fd >= 0.
ruda_socket_t closedSocket()
{
    ruda_socket_t socket{};
    socket.fd = -1;
    return socket;
}

}

CeTcpServer::CeTcpServer()
    : _running(false)
    , _port(0)
    , _socket(closedSocket())
    , _connection(closedSocket())
    , _lock(new CeMutex())
    , _listener(nullptr)
{
}

CeTcpServer::~CeTcpServer()
{
    {
        // The lock is released before the join, because the accept thread needs it to see the
        // cleared flag.
        CeMutexLocker lock(_lock);
        _running = false;
    }
    join();
    closeConnection();
    if (_socket.fd >= 0)
        ruda_socket_close(&_socket);
    delete _lock;
}

bool CeTcpServer::InitServer(unsigned int firstPort, unsigned int lastPort, CeTcpListener* listener)
{
    CeMutexLocker lock(_lock);
    if (_running)
        return true;
    if (!listener || lastPort < firstPort)
        return false;
    _listener = listener;
    for (unsigned long port = firstPort; port <= lastPort; ++port) {
        std::string text = stringf("%lu", port);
        ruda_socket_t socket = closedSocket();
        if (ruda_socket_init(&socket, RUDA_SOCKET_TCP, RUDA_SOCKET_BIND, 0, "127.0.0.1", text.c_str()) != RUDA_OK ||
            ruda_socket_open(&socket) != RUDA_OK)
            continue;
        // A client may vanish between the wait and the accept in run; a non-blocking socket then
        // fails instead of hanging the thread.
        if (ruda_socket_set_nonblocking_mode(&socket) != RUDA_OK) {
            ruda_socket_close(&socket);
            continue;
        }
        if (_socket.fd >= 0)
            ruda_socket_close(&_socket);
        _socket = socket;
        _port = static_cast<unsigned int>(port);
        _portText = text;
        _running = true;
        start();
        return true;
    }
    ruda_debug_log("engine: no free loopback port from %u to %u", firstPort, lastPort);
    return false;
}

void CeTcpServer::OpenServer()
{
    {
        CeMutexLocker lock(_lock);
        if (_running || _socket.fd < 0)
            return;
    }
    // An accept thread of before CloseServer must have ended: one thread accepts.
    join();
    // The lock was free during the join, so another caller may have started the server meanwhile.
    CeMutexLocker lock(_lock);
    if (_running)
        return;
    _running = true;
    start();
}

void CeTcpServer::CloseServer()
{
    CeMutexLocker lock(_lock);
    _running = false;
}

bool CeTcpServer::IsRunning()
{
    CeMutexLocker lock(_lock);
    return _running;
}

std::string CeTcpServer::GetAssignedPort()
{
    CeMutexLocker lock(_lock);
    return _portText;
}

void CeTcpServer::closeConnection()
{
    if (_connection.fd >= 0)
        ruda_socket_close(&_connection);
    _connection = closedSocket();
}

void CeTcpServer::run(void*)
{
    for (;;) {
        if (!IsRunning())
            break;
        if (ruda_socket_waitdata(&_socket, acceptWaitMs) != RUDA_OK)
            continue;
        closeConnection();
        if (ruda_socket_accept(&_socket, &_connection, 0) != RUDA_OK) {
            _connection = closedSocket();
            continue;
        }
        // Held through all the offers: CloseServer and the other locked calls wait until the
        // listener is done.
        CeMutexLocker lock(_lock);
        if (!_running || !_listener)
            continue;
        for (int offer = 0; offer < offers; ++offer) {
            if (_listener->notifyConnectionAccepted(&_connection))
                break;
            // If an engine-clock second lasts 100 ms, the pause is 100 * 100 / 1000 = 10 ms; a
            // result of 0 becomes 1.
            unsigned int pause = offerPauseMs * CeClock::millisecondsPerSecond() / 1000;
            ruda_time_sleep(pause > 0 ? pause : 1);
        }
    }
    closeConnection();
}
