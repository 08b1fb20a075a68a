// The in-application web page: the views' frames, a loopback page kept whole, a refused one
// replaced by the error page, and closing that sets the player running.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Classes/UI/WebViewController.h"

namespace
{
// A loopback server answering one request with the page.
class OnePageServer
{
public:
    // Binding and listening are done before the thread starts, so URL() is valid as soon as the
    // constructor returns. A client that connects before accept is reached waits in the listen
    // queue.
    explicit OnePageServer(const std::string& page)
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the system choose a free one; getsockname then reports
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_Socket, 1), 0);
        socklen_t length = sizeof(address);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // The page is captured by value because the thread can still be running after the
        // constructor's argument is gone.
        m_Thread = std::thread([this, page]() {
            const int client = ::accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[1024];
            // TCP may deliver the request in pieces, so the text is gathered until the blank line
            // that ends the headers. Searching the whole of it finds an end mark that was split
            // between two reads.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t got = ::read(client, buffer, sizeof(buffer));
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            // The length counts bytes and not characters, so an accented letter in UTF-8 adds two.
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
                                       "\r\nConnection: close\r\n\r\n" + page;
            (void)!::write(client, answer.data(), answer.size());
            ::close(client);
        });
    }
    ~OnePageServer()
    {
        // The thread uses m_Socket, so it must end before the socket is closed. The join waits for
        // the one request to be served, so each server has to receive a connection.
        m_Thread.join();
        ::close(m_Socket);
    }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/page.html"; }

private:
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

// A loopback port nothing listens on.
int ClosedPort()
{
    // The system picks a free port for this socket, which is closed without ever listening. A
    // later connection to that port is then refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// The resume handler is a plain function pointer and can't carry state, so the count lives outside
// it.
int s_Resumes;
void CountResume()
{
    ++s_Resumes;
}
}

TEST(WebView, TheViewsSitOneAboveTheOther)
{
    WebViewController controller;
    const PlatformRect web = controller.WebView()->Frame();
    const PlatformRect button = controller.CloseButton()->Frame();
    EXPECT_EQ(web.x, 0.0);
    // The frames stack without a gap: the page covers 16 to 16 + 432 = 448, and the button fills
    // 448 to 480.
    EXPECT_EQ(web.y, 16.0);
    EXPECT_EQ(web.width, 320.0);
    EXPECT_EQ(web.height, 432.0);
    EXPECT_EQ(button.x, 0.0);
    EXPECT_EQ(button.y, 448.0);
    EXPECT_EQ(button.width, 320.0);
    EXPECT_EQ(button.height, 32.0);
    EXPECT_EQ(controller.CloseButton()->Title(), "Close");
    EXPECT_EQ(controller.CloseButton()->ButtonType(), 1);
    EXPECT_TRUE(controller.WebView()->ScalesPageToFit());
    EXPECT_FALSE(controller.CloseButton()->HasBackgroundColor());
}

TEST(WebView, ALoopbackPageIsKeptAndARefusedOneGivesTheErrorPage)
{
    // The two escaped bytes are one accented letter in UTF-8; comparing the contents later shows
    // that the page comes through byte for byte.
    const std::string page = "<html><body>hello \xc3\xa9</body></html>";
    {
        // Declared before the controller and therefore destroyed after it, when the request has
        // already been answered and the join can return.
        OnePageServer server(page);
        WebViewController controller;
        controller.Load(server.URL());
        ASSERT_TRUE(controller.WebView()->FinishLoad());
        EXPECT_EQ(controller.WebView()->Contents(), page);
        // The load was finished by the first call, so a second one finds nothing left to do.
        EXPECT_FALSE(controller.WebView()->FinishLoad());
    }
    WebViewController controller;
    controller.Load("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    ASSERT_TRUE(controller.WebView()->FinishLoad());
    const std::string& shown = controller.WebView()->Contents();
    // Only the fixed frame of the error page is compared; the message between head and tail may
    // vary with the system.
    const std::string head = "<html><center><font size=+5 color='red'>An error occurred:<br>";
    const std::string tail = "</font></center></html>";
    // Strictly greater means that there is some message between the two parts. It also keeps the
    // subtraction below from wrapping around.
    ASSERT_GT(shown.size(), head.size() + tail.size());
    EXPECT_EQ(shown.substr(0, head.size()), head);
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    // The error page is text put into the view and doesn't keep the address that failed.
    EXPECT_EQ(controller.WebView()->URL(), "");
}

TEST(WebView, ClosingSetsThePlayerRunningEvenWhenItWasNotPaused)
{
    // The counter outlives a single test, so it is cleared before use.
    s_Resumes = 0;
    PalvoSetWebViewResumeHandler(&CountResume);
    PlatformView window(PlatformRect{0, 0, 320, 480});
    WebViewController controller;
    // Both views get a parent here so that closing has something to remove them from.
    window.AddSubview(controller.WebView());
    window.AddSubview(controller.CloseButton());
    // Pressing the button goes through its action, the same path a tap takes. Nothing was paused
    // beforehand, yet the handler must still be called exactly once.
    controller.CloseButton()->SendAction();
    EXPECT_EQ(s_Resumes, 1);
    EXPECT_TRUE(window.Subviews().empty());
    // The handler is a global setting and is taken out again so that later tests don't count into
    // this one.
    PalvoSetWebViewResumeHandler(nullptr);
}
