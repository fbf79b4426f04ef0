#pragma once

#include "ruda_socket.h"

// Serves the connections a CeTcpServer accepts, on the server's thread with
// the server lock held. The listener reads and writes the connection during
// the call and leaves it open; the server closes it.
class CeTcpListener {
public:
    virtual ~CeTcpListener() {}
    // True when served; false to be offered the connection again.
    virtual bool notifyConnectionAccepted(ruda_socket_t* connection) = 0;
};
