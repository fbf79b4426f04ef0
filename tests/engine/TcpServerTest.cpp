#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "CeClock.h"
#include "CeTcpListener.h"
#include "CeTcpServer.h"
#include "EngineTestSupport.h"

namespace {

// Answers each connection with "hello " and what it read, or refuses every offer.
class EchoListener : public CeTcpListener {
public:
    bool notifyConnectionAccepted(ruda_socket_t* connection) override
    {
        offers++;
        if (refuse)
            return false;
        char buffer[64] = {};
        size_t length = 0;
        for (int i = 0; i < 100 && length == 0; ++i) {
            if (ruda_socket_waitdata(connection, 20) == RUDA_OK)
                ruda_socket_read(connection, buffer, sizeof buffer - 1, &length);
        }
        std::string reply = "hello " + std::string(buffer, length);
        ruda_socket_write(connection, reply.data(), reply.size());
        served++;
        return true;
    }

    std::atomic<bool> refuse{false};
    std::atomic<int> offers{0};
    std::atomic<int> served{0};
};

// A listening socket on a free loopback port, held while the object lives.
class PortHolder {
public:
    explicit PortHolder(int port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~PortHolder() { ::close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Connects, sends the text and answers what came back before the peer closed or the time ran out.
std::string exchange(const std::string& port, const std::string& text, int waitMs = 2000)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[64];
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count > 0)
            reply.assign(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return reply;
}

unsigned int freePort()
{
    PortHolder holder;
    return static_cast<unsigned int>(holder.port());
}

}

TEST(TcpServerTest, TakesTheFirstFreePortOfItsRange)
{
    // A taken port followed by a free one.
    std::unique_ptr<PortHolder> taken;
    int first = 0;
    for (int attempt = 0; attempt < 20 && first == 0; ++attempt) {
        taken = std::make_unique<PortHolder>();
        PortHolder probe(taken->port() + 1);
        if (probe.port() == taken->port() + 1)
            first = taken->port();
    }
    ASSERT_NE(first, 0);
    EchoListener listener;
    CeTcpServer server;
    EXPECT_EQ(server.GetAssignedPort(), "");
    EXPECT_FALSE(server.InitServer(first + 2, first, &listener));
    EXPECT_FALSE(server.InitServer(first, first + 2, nullptr));
    EXPECT_FALSE(server.InitServer(first, first, &listener));
    ASSERT_TRUE(server.InitServer(first, first + 2, &listener));
    EXPECT_EQ(server.GetAssignedPort(), std::to_string(first + 1));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.InitServer(first + 5, first + 9, &listener));
    EXPECT_EQ(server.GetAssignedPort(), std::to_string(first + 1));
    EXPECT_EQ(exchange(server.GetAssignedPort(), "there"), "hello there");
}

TEST(TcpServerTest, ClosedServerAcceptsAgainWhenOpened)
{
    EchoListener listener;
    CeTcpServer server;
    unsigned int port = freePort();
    ASSERT_TRUE(server.InitServer(port, port + 50, &listener));
    EXPECT_EQ(exchange(server.GetAssignedPort(), "one"), "hello one");
    server.CloseServer();
    EXPECT_FALSE(server.IsRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(exchange(server.GetAssignedPort(), "unheard", 300), "");
    server.OpenServer();
    EXPECT_TRUE(server.IsRunning());
    EXPECT_EQ(exchange(server.GetAssignedPort(), "two"), "hello two");
}

TEST(TcpServerTest, ListenerRefusingTenTimesLosesTheConnection)
{
    CeClock::setTestClock(1700000000, 10);
    EchoListener listener;
    listener.refuse = true;
    CeTcpServer server;
    unsigned int port = freePort();
    ASSERT_TRUE(server.InitServer(port, port + 50, &listener));
    EXPECT_EQ(exchange(server.GetAssignedPort(), "x", 300), "");
    EXPECT_TRUE(waitUntil([&] { return listener.offers.load() == 10; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(listener.offers.load(), 10);
    listener.refuse = false;
    EXPECT_EQ(exchange(server.GetAssignedPort(), "y"), "hello y");
    CeClock::useSystemClock();
}
