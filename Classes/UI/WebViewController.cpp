/*
 * Fetches a page on a worker thread and shows it with a close button in the key window.
 * LoadRequest starts the worker; FinishLoad joins it, takes the bytes and reports the outcome to
 * the delegate, so a result is not delivered until FinishLoad is called. No lock guards the shared
 * fields: the join makes them readable. WebViewController is the delegate and turns a failure into
 * an error page.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/Application/PlatformApplication.h"
#include "Platform/WWW/WWWConnection.h"
#include "Runtime/Player/Player.h"

namespace
{
// A page is kept whole; larger ones are refused rather than grown without bound.
const size_t kMaxPageBytes = 16u << 20;

void ResumePlayer()
{
    SetPlayerPause(kPlayerRunning, true);
}

void (*s_Resume)() = &ResumePlayer;

void SetStatusBarHidden(bool hidden)
{
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->GetStatusBar().hidden = hidden;
}
}

void PalvoSetWebViewResumeHandler(void (*resume)())
{
    s_Resume = resume != nullptr ? resume : &ResumePlayer;
}

PalvoWebView::PalvoWebView(PlatformRect frame) : PlatformView(frame)
{
}

PalvoWebView::~PalvoWebView()
{
    // The worker writes to members of this object, and destroying a joinable std::thread ends the
    // process, so destruction waits for the fetch.
    if (m_Worker.joinable())
        m_Worker.join();
}

void PalvoWebView::LoadRequest(const std::string& url)
{
    // Joined before the fields are reset; the result of the earlier load is dropped without
    // telling the delegate.
    if (m_Worker.joinable())
        m_Worker.join();
    m_URL = url;
    m_Loading = true;
    m_Loaded = false;
    m_Fetched.clear();
    m_Error.clear();
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(this);
    // The worker writes only the fields the main thread reads after joining it.
    m_Worker = std::thread([this, url]() { m_Loaded = PalvoWWWFetchPage(url, kMaxPageBytes, m_Fetched, m_Error); });
}

void PalvoWebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    m_URL = baseURL;
    m_Contents = html;
}

bool PalvoWebView::FinishLoad()
{
    if (!m_Loading)
        return false;
    if (m_Worker.joinable())
        m_Worker.join();
    // Cleared before the delegate is told, so a further FinishLoad returns false unless a new load
    // was started.
    m_Loading = false;
    if (m_Loaded)
    {
        // Swapping avoids copying the page; the old contents stay in m_Fetched until the next
        // LoadRequest clears them.
        m_Contents.swap(m_Fetched);
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidFinishLoad(this);
    }
    else if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFailLoadWithError(this, m_Error);
    return true;
}

WebViewController::WebViewController()
{
    m_WebView = std::make_unique<PalvoWebView>(PlatformRect{0, 16, 320, 432});
    m_WebView->SetBackgroundColor(255, 255, 255);
    m_WebView->SetScalesPageToFit(true);
    m_WebView->SetDelegate(this);
    // Starts where the web view ends: 16 + 432 = 448.
    m_CloseButton = std::make_unique<PalvoButton>(1, PlatformRect{0, 448, 320, 32});
    m_CloseButton->SetTitle("Close");
    m_CloseButton->SetAction([this]() { Action(); });
}

WebViewController::~WebViewController()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& address)
{
    PlatformApplication* app = PlatformApplication::Shared();
    if (PlatformWindow* window = app != nullptr ? app->KeyWindow() : nullptr)
    {
        window->AddSubview(m_WebView.get());
        window->AddSubview(m_CloseButton.get());
    }
    SetStatusBarHidden(false);
    m_WebView->LoadRequest(address);
}

void WebViewController::Action()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    SetStatusBarHidden(true);
    // Runs last, once the views are gone and the status bar is hidden.
    s_Resume();
}

void WebViewController::WebViewDidFailLoadWithError(PalvoWebView* view, const std::string& description)
{
    view->LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + description + "</font></center></html>", std::string());
}
