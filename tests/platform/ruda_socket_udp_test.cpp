/*
 * Sends real UDP datagrams between two sockets and checks what the receiving side reports. A bound
 * receiver takes datagrams into a buffer registered beforehand, and the same socket can then
 * answer the address it last heard from. The first test needs only loopback, while the second
 * needs multicast and skips itself where that cannot be set up. Both keep one order: bind,
 * register the buffer, send, wait for data, then read.
 */
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ruda_socket.h"

namespace {

// Binds a UDP socket on the host at the first free port from first.
std::string bindFreePort(ruda_socket_t* socket, const char* host, int first)
{
    // With first = 21000 the ports 21000 to 21199 are tried. A port counts only when both init and
    // open succeed, so one that cannot be bound is passed over.
    for (int port = first; port < first + 200; ++port) {
        std::string text = std::to_string(port);
        if (ruda_socket_init(socket, RUDA_SOCKET_UDP, RUDA_SOCKET_BIND, 0, host, text.c_str()) == RUDA_OK &&
            ruda_socket_open(socket) == RUDA_OK)
            return text;
    }
    return "";
}

TEST(RudaSocketUdp, ReadsIntoItsBufferAndAnswersTheSender)
{
    ruda_socket_t receiver, sender;
    std::string port = bindFreePort(&receiver, "127.0.0.1", 21000);
    ASSERT_FALSE(port.empty());
    uint8_t buffer[16];
    ASSERT_EQ(ruda_socket_set_buffer(&receiver, buffer, sizeof buffer), RUDA_OK);
    ruda_socket_address_t address;
    // No datagram has arrived yet, so there is no sender to report.
    EXPECT_EQ(ruda_socket_get_last_readaddr(&receiver, &address), RUDA_ERROR_NOT_FOUND);

    ASSERT_EQ(ruda_socket_init(&sender, RUDA_SOCKET_UDP, RUDA_SOCKET_CONNECT, 0, "127.0.0.1", port.c_str()), RUDA_OK);
    ASSERT_EQ(ruda_socket_open(&sender), RUDA_OK);
    ASSERT_EQ(ruda_socket_write(&sender, "datagram", 8), RUDA_OK);

    ASSERT_EQ(ruda_socket_waitdata(&receiver, 2000), RUDA_OK);
    size_t length = 0;
    // With a null destination the payload stays in the registered buffer, and datagram and
    // datagram_length describe it there.
    ASSERT_EQ(ruda_socket_read(&receiver, nullptr, 0, &length), RUDA_OK);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(receiver.datagram, buffer);
    EXPECT_EQ(receiver.datagram_length, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(receiver.datagram), receiver.datagram_length), "datagram");

    ASSERT_EQ(ruda_socket_get_last_readaddr(&receiver, &address), RUDA_OK);
    ASSERT_EQ(ruda_socket_writeto(&receiver, &address, "answer", 6), RUDA_OK);
    ASSERT_EQ(ruda_socket_waitdata(&sender, 2000), RUDA_OK);
    char answer[16];
    ASSERT_EQ(ruda_socket_read(&sender, answer, sizeof answer, &length), RUDA_OK);
    // The answer arrives without a terminating zero, so the string is built from the reported
    // length.
    EXPECT_EQ(std::string(answer, length), "answer");

    // A datagram larger than the buffer is dropped whole; the caller learns
    // its length and logs (the layer itself writes nothing per datagram).
    LogCapture log;
    ASSERT_EQ(ruda_socket_write(&sender, "a datagram longer than sixteen bytes", 36), RUDA_OK);
    ASSERT_EQ(ruda_socket_waitdata(&receiver, 2000), RUDA_OK);
    EXPECT_EQ(ruda_socket_read(&receiver, nullptr, 0, &length), RUDA_ERROR_TOO_LONG);
    EXPECT_EQ(length, 36u);
    EXPECT_TRUE(log.lines().empty());

    ruda_socket_close(&sender);
    ruda_socket_close(&receiver);
}

TEST(RudaSocketUdp, BindingAGroupAddressJoinsTheGroup)
{
    ruda_socket_t receiver, sender;
    std::string port = bindFreePort(&receiver, "239.255.77.12", 21400);
    if (port.empty())
        GTEST_SKIP() << "no multicast-capable interface";
    uint8_t buffer[64];
    ruda_socket_set_buffer(&receiver, buffer, sizeof buffer);
    ASSERT_EQ(ruda_socket_init(&sender, RUDA_SOCKET_UDP, RUDA_SOCKET_CONNECT, 0, "239.255.77.12", port.c_str()),
              RUDA_OK);
    // GTEST_SKIP returns from the test at once, so the receiver has to be closed before it.
    if (ruda_socket_open(&sender) != RUDA_OK || ruda_socket_write(&sender, "group", 5) != RUDA_OK) {
        ruda_socket_close(&receiver);
        GTEST_SKIP() << "no route for multicast";
    }
    ASSERT_EQ(ruda_socket_waitdata(&receiver, 2000), RUDA_OK);
    size_t length = 0;
    ASSERT_EQ(ruda_socket_read(&receiver, nullptr, 0, &length), RUDA_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), length), "group");
    ruda_socket_close(&sender);
    ruda_socket_close(&receiver);
}

}
