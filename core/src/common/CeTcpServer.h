#pragma once

#include <string>

#include "CeThread.h"
#include "ruda_socket.h"

class CeMutex;
class CeTcpListener;

// A TCP server on 127.0.0.1 that takes the first free port of a range and
// hands each accepted connection, one at a time, to its listener on its own
// thread. The lock guards the running flag, the listener and the port.
class CeTcpServer : public CeThread {
public:
    CeTcpServer();
    // Stops the accept thread and closes the sockets.
    virtual ~CeTcpServer();

    // The accept loop.
    void run(void* argument) override;

    // True when running already (the first port stays) or when a port of the
    // range could be taken; false without listener or for an empty range.
    bool InitServer(unsigned int firstPort, unsigned int lastPort, CeTcpListener* listener);
    // Accepting again on the same port after CloseServer.
    void OpenServer();
    // The accept thread ends within about 250 ms; the port stays taken.
    void CloseServer();
    bool IsRunning();
    // Empty before a successful InitServer.
    std::string GetAssignedPort();

    CeTcpServer(const CeTcpServer&) = delete;
    CeTcpServer& operator=(const CeTcpServer&) = delete;

private:
    void closeConnection();

    bool _running;
    unsigned int _port;
    std::string _portText;
    ruda_socket_t _socket;
    ruda_socket_t _connection;
    CeMutex* _lock;
    CeTcpListener* _listener;
};
