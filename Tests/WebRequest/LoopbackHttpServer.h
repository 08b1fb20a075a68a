#pragma once

// A small HTTP server on 127.0.0.1 for tests: each connection carries one request, which the
// test's handler answers with whatever bytes it likes (a well-formed response, half a header, a
// body shorter than its length) before the connection closes. It counts the requests it reads.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <strings.h>

class LoopbackHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // The value of the header, or null when absent (names compared without case).
        const std::string* Header(const char* name) const
        {
            for (const auto& header : headers)
                if (strcasecmp(header.first.c_str(), name) == 0)
                    return &header.second;
            return nullptr;
        }
    };

    class Reply
    {
    public:
        Reply(int fd, LoopbackHttpServer& server) : m_Fd(fd), m_Server(server) {}
        // False once the peer has gone.
        bool Send(const void* data, size_t size)
        {
            const char* bytes = static_cast<const char*>(data);
            while (size > 0)
            {
                const ssize_t n = ::send(m_Fd, bytes, size, MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                bytes += n;
                size -= static_cast<size_t>(n);
            }
            return true;
        }
        bool Send(const std::string& text) { return Send(text.data(), text.size()); }
        // A complete response with a "Content-Length" header and "Connection: close".
        bool Respond(int status, const std::string& reason, const std::vector<std::pair<std::string, std::string>>& headers,
                     const std::string& body)
        {
            std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
            for (const auto& header : headers)
                head += header.first + ": " + header.second + "\r\n";
            head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            return Send(head) && Send(body);
        }
        // Waits up to the time given, or until the server stops; true when it stopped.
        bool WaitForStop(double seconds) { return m_Server.WaitForStop(seconds); }

    private:
        int m_Fd;
        LoopbackHttpServer& m_Server;
    };

    typedef std::function<void(const Request&, Reply&)> Handler;

    explicit LoopbackHttpServer(Handler handler) : m_Handler(std::move(handler))
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_Listener, 64) != 0)
            return;
        socklen_t length = sizeof(address);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        if (::pipe(m_StopPipe) != 0)
            return;
        m_Acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() { Stop(); }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Stopped)
                return;
            m_Stopped = true;
        }
        m_StopSignal.notify_all();
        if (m_StopPipe[1] >= 0)
            (void)!::write(m_StopPipe[1], "x", 1);
        if (m_Acceptor.joinable())
            m_Acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            workers.swap(m_Workers);
        }
        for (std::thread& worker : workers)
            worker.join();
        ::close(m_Listener);
        for (int fd : m_StopPipe)
            if (fd >= 0)
                ::close(fd);
    }

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    int RequestCount() const { return m_Count.load(); }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Requests;
    }

    bool WaitForStop(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_StopSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Stopped; });
    }

private:
    void AcceptLoop()
    {
        for (;;)
        {
            pollfd fds[2] = {{m_Listener, POLLIN, 0}, {m_StopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return;
            const int fd = ::accept(m_Listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Stopped)
            {
                ::close(fd);
                return;
            }
            m_Workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads one request; false when the peer closed or the server stopped first.
    bool ReadRequest(int fd, Request& request)
    {
        std::string buffer;
        size_t headerEnd = std::string::npos;
        char chunk[16384];
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        {
            if (!WaitReadable(fd))
                return false;
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t space1 = first.find(' ');
        const size_t space2 = first.find(' ', space1 + 1);
        request.method = first.substr(0, space1);
        request.target = first.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        request.body = buffer.substr(headerEnd + 4);
        const std::string* length = request.Header("Content-Length");
        const size_t want = length != nullptr ? std::stoul(*length) : 0;
        while (request.body.size() < want)
        {
            if (!WaitReadable(fd))
                return false;
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return false;
            request.body.append(chunk, static_cast<size_t>(n));
        }
        return true;
    }

    bool WaitReadable(int fd)
    {
        for (;;)
        {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_StopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return false;
            return true;
        }
    }

    void Serve(int fd)
    {
        Request request;
        if (ReadRequest(fd, request))
        {
            m_Count.fetch_add(1);
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Requests.push_back(request);
            }
            Reply reply(fd, *this);
            m_Handler(request, reply);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    Handler m_Handler;
    int m_Listener = -1;
    int m_StopPipe[2] = {-1, -1};
    int m_Port = 0;
    std::thread m_Acceptor;
    std::mutex m_Lock;
    std::condition_variable m_StopSignal;
    bool m_Stopped = false;
    std::vector<std::thread> m_Workers;
    std::vector<Request> m_Requests;
    std::atomic<int> m_Count{0};
};
