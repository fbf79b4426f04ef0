/*
 * Exchanges a few bytes between a server and a client thread over loopback and checks the failures
 * around it. A socket is set up with init, which takes address and port as text, and open does the
 * real work, so most errors show up there. waitdata comes before each accept and read, since it
 * limits how long the test can hang.
 */
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ruda_socket.h"

namespace {

// Binds a listening TCP socket on loopback at the first free port from 20000.
std::string listenOnFreePort(ruda_socket_t* server)
{
    // A port in use makes open fail and the next one is tried; after 200 ports the empty string
    // tells the caller that none was free.
    for (int port = 20000; port < 20200; ++port) {
        std::string text = std::to_string(port);
        if (ruda_socket_init(server, RUDA_SOCKET_TCP, RUDA_SOCKET_BIND, 0, "127.0.0.1", text.c_str()) == RUDA_OK &&
            ruda_socket_open(server) == RUDA_OK)
            return text;
    }
    return "";
}

TEST(RudaSocket, LoopbackServerAcceptsAndExchangesBytes)
{
    ruda_socket_t server;
    std::string port = listenOnFreePort(&server);
    ASSERT_FALSE(port.empty());
    ASSERT_EQ(ruda_socket_set_nonblocking_mode(&server), RUDA_OK);
    EXPECT_EQ(ruda_socket_waitdata(&server, 20), RUDA_ERROR_TIMEOUT) << "nobody connected yet";

    // The port is taken now: a second listener on it fails.
    ruda_socket_t second;
    // init succeeds although the port is taken, because nothing is bound before open.
    ASSERT_EQ(ruda_socket_init(&second, RUDA_SOCKET_TCP, RUDA_SOCKET_BIND, 0, "127.0.0.1", port.c_str()), RUDA_OK);
    EXPECT_NE(ruda_socket_open(&second), RUDA_OK);

    // Runs beside the accept below. An ASSERT in here leaves only the thread's function; port is
    // captured by reference and outlives the thread because of the join.
    std::thread client([&] {
        ruda_socket_t socket;
        ruda_socket_init(&socket, RUDA_SOCKET_TCP, RUDA_SOCKET_CONNECT, 0, "127.0.0.1", port.c_str());
        ASSERT_EQ(ruda_socket_open(&socket), RUDA_OK);
        EXPECT_EQ(ruda_socket_write(&socket, "ping", 4), RUDA_OK);
        char answer[8];
        size_t length = 0;
        ASSERT_EQ(ruda_socket_waitdata(&socket, 2000), RUDA_OK);
        EXPECT_EQ(ruda_socket_read(&socket, answer, sizeof answer, &length), RUDA_OK);
        EXPECT_EQ(std::string(answer, length), "pong");
        ruda_socket_close(&socket);
    });

    // On a listening socket, data means a connection waiting to be accepted.
    ASSERT_EQ(ruda_socket_waitdata(&server, 2000), RUDA_OK);
    ruda_socket_t connection;
    ASSERT_EQ(ruda_socket_accept(&server, &connection, 0), RUDA_OK);
    ASSERT_EQ(ruda_socket_waitdata(&connection, 2000), RUDA_OK);
    char request[8];
    size_t length = 0;
    EXPECT_EQ(ruda_socket_read(&connection, request, sizeof request, &length), RUDA_OK);
    EXPECT_EQ(std::string(request, length), "ping");
    EXPECT_EQ(ruda_socket_write(&connection, "pong", 4), RUDA_OK);
    // After the join the client has closed its socket, so the next wait returns at once and the
    // read reports the end instead of bytes.
    client.join();
    ASSERT_EQ(ruda_socket_waitdata(&connection, 2000), RUDA_OK);
    EXPECT_EQ(ruda_socket_read(&connection, request, sizeof request, &length), RUDA_ERROR_END) << "peer closed";
    EXPECT_EQ(ruda_socket_close(&connection), RUDA_OK);
    EXPECT_EQ(ruda_socket_close(&server), RUDA_OK);
    // A second close is an error, not a silent success.
    EXPECT_NE(ruda_socket_close(&server), RUDA_OK);
}

TEST(RudaSocket, BadAddressesFailCleanly)
{
    ruda_socket_t socket;
    // An unknown socket type is the one mistake here that init itself refuses; the bad port and
    // the bad address pass it and fail in open.
    EXPECT_NE(ruda_socket_init(&socket, 7, RUDA_SOCKET_BIND, 0, "127.0.0.1", "1"), RUDA_OK);
    ASSERT_EQ(ruda_socket_init(&socket, RUDA_SOCKET_TCP, RUDA_SOCKET_BIND, 0, "127.0.0.1", "not-a-port"), RUDA_OK);
    EXPECT_NE(ruda_socket_open(&socket), RUDA_OK);
    ASSERT_EQ(ruda_socket_init(&socket, RUDA_SOCKET_TCP, RUDA_SOCKET_BIND, 0, "999.1.1.1", "20000"), RUDA_OK);
    EXPECT_NE(ruda_socket_open(&socket), RUDA_OK);
    // Waiting on a socket that never opened fails as well.
    EXPECT_NE(ruda_socket_waitdata(&socket, 1), RUDA_OK);
}

}
