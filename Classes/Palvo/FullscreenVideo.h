#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/Palvo/VideoPlayer.h"
#include "Platform/Application/PlatformInput.h"
#include "Platform/Application/PlatformViews.h"

// Movies over the whole application, the engine paused meanwhile: the AVKit-like playback (a
// player view controller that becomes the window's root, fed by a VideoPlayer) and the
// MediaPlayer-like one (a movie view over the root view). A transparent cancel view ends the movie
// when a finger lifts from it.

class CancelOnTouchView : public PlatformView
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    // Began, moved and cancelled do nothing; ended calls the block. None is passed on.
    void TouchesBegan() {}
    void TouchesMoved() {}
    void TouchesCancelled() {}
    void TouchesEnded();
    // The engine view's layout pass: this view and its subviews take the root view's bounds.
    void OnPalvoUpdateViewLayout();

private:
    std::function<void()> onTouch;
};

// Touches whose view is a cancel view (or inside one) go to it; true when the touch was taken.
bool CancelOnTouchViewTakesTouch(const PlatformTouch& touch);

// The player controller's stand-in: its view shows the player's frames.
class PlayerViewController : public PlatformViewController
{
public:
    PlayerViewController();
    ~PlayerViewController() override;
    PlatformPlayer* player = nullptr;
    bool showsPlaybackControls = true;

private:
    std::unique_ptr<PlatformView> m_View;
};

class AVKitVideoPlayback : public VideoPlayerDelegate
{
public:
    static bool InitClass();
    static bool IsSupported();
    AVKitVideoPlayback(const std::string& url, const uint8_t bgColor[3], bool showControls, const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    void actuallyStartTheMovie(const std::string& url);
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const PlatformMediaError*) override { finish(); }
    void finish();

    std::unique_ptr<PlayerViewController> videoViewController;
    std::unique_ptr<VideoPlayer> videoPlayer;
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;

private:
    uint8_t bgColor[3];
    std::string videoGravity;
    bool showControls;
    bool cancelOnTouch;
    std::shared_ptr<AVKitVideoPlayback*> m_Alive;
};

// The movie player's stand-in: a view, and `prepareToPlay` which starts playing as autoplay does.
class MoviePlayerController : public VideoPlayerDelegate
{
public:
    explicit MoviePlayerController(const std::string& url);
    ~MoviePlayerController() override;
    void prepareToPlay();
    void pause() { m_Player.pause(); }
    void stop();
    PlatformView* view() { return &m_View; }
    int controlStyle = 0;
    int scalingMode = 0;
    // Playback ended (the finish notice); null to stop observing.
    std::function<void()> onFinish;

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const PlatformMediaError*) override;

private:
    std::string m_URL;
    VideoPlayer m_Player;
    PlatformView m_View;
};

class MPVideoPlayback
{
public:
    MPVideoPlayback(const std::string& url, const uint8_t bgColor[3], int controlMode, int scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback();
    void actuallyStartTheMovie(const std::string& url);
    void moviePlayBackDidFinish() { finish(); }
    void finish();

    std::unique_ptr<MoviePlayerController> moviePlayer;
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;

private:
    uint8_t bgColor[3];
    int controlMode;
    int scalingMode;
    bool cancelOnTouch;
    std::shared_ptr<MPVideoPlayback*> m_Alive;
};

// The current playbacks (null when none) and the way every movie ends.
AVKitVideoPlayback* PalvoCurrentAVKitPlayback();
MPVideoPlayback* PalvoCurrentMPPlayback();
void PalvoFinishFullscreenVideo();
// Starts a full-screen movie of a file: AVKit-like when it is supported, else MediaPlayer-like.
// The kind started ("avkit" or "mediaplayer").
const char* PalvoPlayFullscreenMovie(const std::string& path, bool cancelOnTouch);
// Where movies show: the application delegate's window, root controller and root view; tests
// give their own (null for the delegate's again).
struct FullscreenVideoHost
{
    PlatformWindow* window;
    PlatformViewController* rootController;
    PlatformView* rootView;
};
void SetFullscreenVideoHostForTests(const FullscreenVideoHost* host);
// The movie services of the engine (texture players for scripts, full-screen movies).
void InstallMovieServices();
void UninstallMovieServices();
