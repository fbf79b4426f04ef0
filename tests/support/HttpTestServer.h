#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for tests: each connection carries one
// request and is closed after the answer. It is bounded (request size, number
// of connections, lifetime) and stops by itself, at the latest when destroyed.
class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string target; // path and query as sent
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;

        std::string header(const std::string& name) const
        {
            auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
    };

    struct Response {
        int status = 200;
        std::vector<std::string> headers; // "Name: value"
        std::string body;
        // Declared Content-Length; -1: the body's size; -2: none (the closed
        // connection ends the body). With a larger value the connection closes
        // early: a truncated answer.
        long contentLength = -1;
        int delayMs = 0; // before the status line
        // Sends the body in pieces of chunkSize bytes, chunkDelayMs apart.
        size_t chunkSize = 0;
        int chunkDelayMs = 0;
        // The server's own header names in lower case, as HTTP/2 carries them.
        bool lowerCaseNames = false;
        // In place of body: this many filler bytes, made as they are sent,
        // for answers larger than a test may hold in memory.
        long long generatedLength = 0;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit HttpTestServer(Handler handler, int lifetimeSeconds = 50)
        : m_handler(std::move(handler))
        , m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(lifetimeSeconds))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 32) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }

    ~HttpTestServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            connections.swap(m_connections);
        }
        for (std::thread& connection : connections)
            connection.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    size_t requestCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.size();
    }

    // Stops answering: later connections are closed at once.
    void stop() { m_stop = true; }

    // Body bytes the peers have taken so far, over all answers.
    long long bodyBytesSent() const { return m_bodyBytesSent; }

private:
    static constexpr size_t maxRequestBytes = 1 << 20;
    static constexpr int maxConnections = 2000;

    bool expired() const { return m_stop || std::chrono::steady_clock::now() > m_deadline; }

    void acceptLoop()
    {
        int served = 0;
        while (!expired() && served < maxConnections) {
            pollfd watched{m_listen, POLLIN, 0};
            if (poll(&watched, 1, 20) <= 0)
                continue;
            int connection = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++served;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.emplace_back([this, connection] {
                serve(connection);
                ::close(connection);
            });
        }
    }

    // Waits (in short slices, so a stop is seen) until the socket is readable.
    bool readable(int socket)
    {
        while (!expired()) {
            pollfd watched{socket, POLLIN, 0};
            int ready = poll(&watched, 1, 20);
            if (ready > 0)
                return true;
            if (ready < 0)
                return false;
        }
        return false;
    }

    bool sendAll(int socket, const char* data, size_t length)
    {
        while (length > 0) {
            ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            length -= static_cast<size_t>(sent);
        }
        return true;
    }

    void pause(int milliseconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!expired() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    bool readRequest(int socket, Request* request)
    {
        std::string data;
        size_t headerEnd = std::string::npos;
        char buffer[4096];
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (data.size() > maxRequestBytes || !readable(socket))
                return false;
            ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(count));
        }
        size_t lineEnd = data.find("\r\n");
        std::string requestLine = data.substr(0, lineEnd);
        size_t firstBlank = requestLine.find(' ');
        size_t secondBlank = requestLine.find(' ', firstBlank + 1);
        if (firstBlank == std::string::npos || secondBlank == std::string::npos)
            return false;
        request->method = requestLine.substr(0, firstBlank);
        request->target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
        size_t position = lineEnd + 2;
        while (position < headerEnd) {
            size_t end = data.find("\r\n", position);
            std::string line = data.substr(position, end - position);
            position = end + 2;
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request->headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        size_t bodyLength = std::strtoul(request->header("content-length").c_str(), nullptr, 10);
        if (bodyLength > maxRequestBytes)
            return false;
        request->body = data.substr(headerEnd + 4);
        while (request->body.size() < bodyLength) {
            if (!readable(socket))
                return false;
            ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0)
                return false;
            request->body.append(buffer, static_cast<size_t>(count));
        }
        request->body.resize(bodyLength);
        return true;
    }

    void serve(int socket)
    {
        Request request;
        if (expired() || !readRequest(socket, &request))
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        Response response = m_handler(request);
        pause(response.delayMs);
        if (expired())
            return;
        long long bodySize =
            response.generatedLength > 0 ? response.generatedLength : static_cast<long long>(response.body.size());
        long long declared = response.contentLength >= 0 ? response.contentLength : bodySize;
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\n";
        for (const std::string& line : response.headers)
            head += line + "\r\n";
        if (response.contentLength != -2)
            head += (response.lowerCaseNames ? "content-length: " : "Content-Length: ") + std::to_string(declared) +
                    "\r\n";
        head += response.lowerCaseNames ? "connection: close\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!sendAll(socket, head.data(), head.size()) || request.method == "HEAD")
            return;
        if (response.generatedLength > 0) {
            const std::string filler(std::max<size_t>(response.chunkSize, 64 * 1024), 'x');
            for (long long offset = 0; offset < response.generatedLength && !expired();) {
                size_t length = static_cast<size_t>(std::min<long long>(filler.size(), response.generatedLength - offset));
                if (!sendAll(socket, filler.data(), length))
                    return;
                offset += static_cast<long long>(length);
                m_bodyBytesSent += static_cast<long long>(length);
            }
            return;
        }
        size_t chunk = response.chunkSize > 0 ? response.chunkSize : response.body.size();
        for (size_t offset = 0; offset < response.body.size() && !expired(); offset += chunk) {
            size_t length = std::min(chunk, response.body.size() - offset);
            if (!sendAll(socket, response.body.data() + offset, length))
                return;
            m_bodyBytesSent += static_cast<long long>(length);
            if (offset + length < response.body.size())
                pause(response.chunkDelayMs);
        }
    }

    Handler m_handler;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_bodyBytesSent{0};
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<Request> m_requests;
};
