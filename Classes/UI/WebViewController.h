#pragma once

// A page shown inside the application: a fixed-size web view with a close button under it, placed
// directly in the key window (not presented as a controller). The web view fetches the page over
// the web layer and keeps its bytes; nothing renders HTML here. No engine request shows one.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Application/PlatformViews.h"

class PalvoWebView : public PlatformView
{
public:
    struct Delegate
    {
        virtual ~Delegate() {}
        virtual void WebViewDidStartLoad(PalvoWebView*) {}
        virtual void WebViewDidFinishLoad(PalvoWebView*) {}
        virtual void WebViewDidFailLoadWithError(PalvoWebView*, const std::string& description) = 0;
    };
    explicit PalvoWebView(PlatformRect frame);
    ~PalvoWebView() override;

    void SetDelegate(Delegate* delegate) { m_Delegate = delegate; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    // Starts fetching the page on a worker; a load still running is waited for first.
    void LoadRequest(const std::string& url);
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    // Waits for the running load and tells the delegate how it ended, on the calling (main)
    // thread; false when no load was running.
    bool FinishLoad();
    // The page's bytes, or the HTML text given.
    const std::string& Contents() const { return m_Contents; }
    const std::string& URL() const { return m_URL; }

private:
    Delegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    std::string m_URL;
    std::string m_Contents;
    std::thread m_Worker;
    bool m_Loading = false;
    bool m_Loaded = false;
    std::string m_Fetched;
    std::string m_Error;
};

// A button is a view with a title whose action the person triggers by a touch that ends on it.
class PalvoButton : public PlatformView
{
public:
    PalvoButton(int type, PlatformRect frame) : PlatformView(frame), m_Type(type) {}
    int ButtonType() const { return m_Type; }
    void SetTitle(const std::string& title) { m_Title = title; }
    const std::string& Title() const { return m_Title; }
    void SetAction(std::function<void()> action) { m_Action = std::move(action); }
    // Touch up inside.
    void SendAction()
    {
        if (m_Action)
            m_Action();
    }

private:
    int m_Type;
    std::string m_Title;
    std::function<void()> m_Action;
};

class WebViewController : public PlatformViewController, public PalvoWebView::Delegate
{
public:
    WebViewController();
    ~WebViewController() override;

    PalvoWebView* WebView() const { return m_WebView.get(); }
    PalvoButton* CloseButton() const { return m_CloseButton.get(); }
    // Shows the views over the key window with the status bar and loads the address.
    void Load(const std::string& address);
    // The close button: the views go, the status bar hides, the player runs (whoever paused it).
    void Action();

    void WebViewDidFailLoadWithError(PalvoWebView* view, const std::string& description) override;

private:
    std::unique_ptr<PalvoWebView> m_WebView;
    std::unique_ptr<PalvoButton> m_CloseButton;
};

// How the controller sets the player running: the engine's set-pause with state 0 and its
// notification, unless another is set (null restores it).
void PalvoSetWebViewResumeHandler(void (*resume)());
