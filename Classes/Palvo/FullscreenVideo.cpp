/*
 * Plays movies fullscreen, or into textures that the engine polls. A fullscreen playback is
 * recorded in a static pointer and deletes itself: its constructor pauses the engine and posts the
 * real start to a later turn, and finish takes the picture down, posts the deletes and resumes the
 * engine. One kind swaps the window's root controller and is used when the media codecs are
 * available; the other adds a view under the root view. Texture players belong to their creator
 * and reach the engine through the movie services table.
 */
#include "Classes/Palvo/FullscreenVideo.h"

#include <cstring>

#include "Classes/PalvoAppController.h"
#include "Platform/Media/MediaCodecs.h"
#include "Runtime/AppBridge/MovieServices.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"

namespace
{
AVKitVideoPlayback* s_CurrentAVKit = nullptr;
MPVideoPlayback* s_CurrentMP = nullptr;
bool s_PlayerControllerClassLoaded = false;

// A later turn of the main run loop (of the media layer's main queue without an application).
void OnNextTurn(std::function<void()> call)
{
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->PerformAfterDelay(std::move(call), 0.0);
    else
        PlatformMediaPostToMain(std::move(call));
}

// Not owned: the host must outlive its use here. While it is set, its members are returned even
// when null, with no fallback to the application.
const FullscreenVideoHost* s_Host = nullptr;

PlatformView* AppRootView()
{
    if (s_Host != nullptr)
        return s_Host->rootView;
    PalvoAppController* app = PalvoAppController::Shared();
    return app != nullptr ? app->RootView() : nullptr;
}

PlatformWindow* AppWindow()
{
    if (s_Host != nullptr)
        return s_Host->window;
    PalvoAppController* app = PalvoAppController::Shared();
    return app != nullptr ? app->Window() : nullptr;
}

PlatformViewController* AppRootController()
{
    if (s_Host != nullptr)
        return s_Host->rootController;
    PalvoAppController* app = PalvoAppController::Shared();
    return app != nullptr ? app->RootViewController() : nullptr;
}

PlatformRect RootBounds()
{
    PlatformView* root = AppRootView();
    return root != nullptr ? root->Bounds() : PlatformRect{};
}

// The application's frame count at the last resume made here; -1 until the first one, and 0 when
// there was no application to ask.
int64_t s_ResumedAtFrame = -1;

// The early return matters because finish can run more than once for a playback: a repeated call
// with the engine already running leaves the recorded frame alone.
void ResumeEngineWhenPaused()
{
    if (!PalvoIsPaused())
        return;
    PalvoPause(false);
    PlatformApplication* app = PlatformApplication::Shared();
    s_ResumedAtFrame = app != nullptr ? app->Frames() : 0;
}

// A bare path that begins with a slash gets the file scheme in front, which gives three slashes in
// a row. A string that holds a scheme separator anywhere is returned unchanged.
std::string FileURL(const std::string& path)
{
    return path.rfind("file://", 0) == 0 || path.find("://") != std::string::npos ? path : "file://" + path;
}
}

// Cancel view

CancelOnTouchView::CancelOnTouchView(std::function<void()> block) : PlatformView(RootBounds()), onTouch(std::move(block)) {}

void CancelOnTouchView::TouchesEnded()
{
    if (onTouch)
    {
        // The block ends the playback that owns this view, so a copy is run: it stays whole even
        // if the member is changed meanwhile.
        std::function<void()> block = onTouch;
        block();
    }
}

// The frame was taken from the root's bounds at construction, so it is read again here. The
// subviews get the same rectangle, which keeps a movie view placed inside filling the screen.
void CancelOnTouchView::OnPalvoUpdateViewLayout()
{
    const PlatformRect bounds = RootBounds();
    SetFrame(bounds);
    for (PlatformView* view : Subviews())
        view->SetFrame(bounds);
}

// Climbs from the touched view through its superviews, so a touch on a movie view inside the
// cancel view counts as well. A phase without a case, such as 2, is still reported as taken though
// nothing is called. The view pointer is untyped and must have been stored as a PlatformView.
bool CancelOnTouchViewTakesTouch(const PlatformTouch& touch)
{
    for (PlatformView* view = static_cast<PlatformView*>(const_cast<void*>(touch.view)); view != nullptr; view = view->Superview())
        if (CancelOnTouchView* cancel = dynamic_cast<CancelOnTouchView*>(view))
        {
            switch (touch.phase)
            {
                case 0: cancel->TouchesBegan(); break;
                case 1: cancel->TouchesMoved(); break;
                case 3: cancel->TouchesEnded(); break;
                case 4: cancel->TouchesCancelled(); break;
                default: break;
            }
            return true;
        }
    return false;
}

// Player view controller

PlayerViewController::PlayerViewController() : m_View(new PlatformView(RootBounds()))
{
    m_View->SetBackgroundColor(0, 0, 0);
    SetView(m_View.get());
}

PlayerViewController::~PlayerViewController()
{
    // The view is a member and is destroyed before the base class, which must not be left with a
    // pointer to it.
    SetView(nullptr);
}

// AVKit-like playback

bool AVKitVideoPlayback::InitClass()
{
    // The player controller is there when the media libraries open.
    if (!s_PlayerControllerClassLoaded)
        s_PlayerControllerClassLoaded = MediaCodecsAvailable();
    return s_PlayerControllerClassLoaded;
}

bool AVKitVideoPlayback::IsSupported()
{
    return InitClass();
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, const uint8_t color[3], bool controls, const std::string& gravity, bool cancel)
    : videoGravity(gravity), showControls(controls), cancelOnTouch(cancel), m_Alive(std::make_shared<AVKitVideoPlayback*>(this))
{
    std::memcpy(bgColor, color, 3);
    PalvoPause(true);
    // The posted call may outlive this object, so it holds a weak reference and does nothing once
    // the object is gone. Starting later also lets PalvoPlayFullscreenMovie store the new pointer
    // first, which the cancel block and finish rely on.
    std::weak_ptr<AVKitVideoPlayback*> alive = m_Alive;
    OnNextTurn([alive, url] {
        if (std::shared_ptr<AVKitVideoPlayback*> self = alive.lock())
            (*self)->actuallyStartTheMovie(url);
    });
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    // A playback deleted without being finished is still taken down here. After a normal finish
    // the parts are already released, and the checks inside skip them.
    finish();
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    InitClass();
    videoViewController.reset(new PlayerViewController());
    videoViewController->showsPlaybackControls = showControls;
    videoViewController->View()->SetBackgroundColor(bgColor[0], bgColor[1], bgColor[2]);
    if (cancelOnTouch)
    {
        // The block captures nothing and looks up the current playback when touched, so it holds
        // no pointer to a deleted one.
        cancelOnTouchView.reset(new CancelOnTouchView([] {
            if (s_CurrentAVKit != nullptr)
                s_CurrentAVKit->finish();
        }));
        videoViewController->View()->AddSubview(cancelOnTouchView.get());
    }
    videoPlayer.reset(new VideoPlayer());
    // Loading comes last, since its notices go to the delegate and onPlayerReady uses the view
    // controller made above.
    videoPlayer->delegate = this;
    videoPlayer->loadVideo(FileURL(url));
}

// The window changes its root controller only now, so the previous screen stays up while the movie
// loads.
void AVKitVideoPlayback::onPlayerReady()
{
    videoViewController->player = videoPlayer->player();
    videoPlayer->playVideoPlayer();
    if (PlatformWindow* window = AppWindow())
        window->SetRootViewController(videoViewController.get());
}

// Can be called at any stage, even before the start has run, so every part is tested. The order
// is: restore the window, detach the cancel view, unload the player, then hand the parts over for
// deletion.
void AVKitVideoPlayback::finish()
{
    PlatformWindow* window = AppWindow();
    // Swaps only when another controller is in place; a movie that never became ready has not
    // replaced it.
    if (window != nullptr && window->RootViewController() != AppRootController())
        window->SetRootViewController(AppRootController());
    if (cancelOnTouchView != nullptr)
        cancelOnTouchView->RemoveFromSuperview();
    if (videoPlayer != nullptr)
        videoPlayer->unloadPlayer();
    // The player's notices may be what called this: it goes on the next turn.
    if (videoPlayer != nullptr || cancelOnTouchView != nullptr || videoViewController != nullptr)
    {
        // The shared pointer holds null and exists for its deleter, which runs when the last copy
        // goes, that is, once the posted empty call is discarded. A posted function must be
        // copyable, which owning pointers that cannot be copied would prevent.
        std::shared_ptr<void> parts(nullptr, [player = videoPlayer.release(), view = cancelOnTouchView.release(), controller = videoViewController.release()](void*) {
            delete player;
            delete view;
            delete controller;
        });
        OnNextTurn([parts] {});
    }
    // The static is cleared before the delete is posted, so another finish, including the one from
    // the destructor, does not post a second delete. A playback that is not the current one is
    // left to its owner.
    if (s_CurrentAVKit == this)
    {
        s_CurrentAVKit = nullptr;
        OnNextTurn([this] { delete this; });
    }
    ResumeEngineWhenPaused();
}

// MediaPlayer-like playback

MoviePlayerController::MoviePlayerController(const std::string& url) : m_URL(url), m_View(RootBounds())
{
    m_Player.delegate = this;
}

MoviePlayerController::~MoviePlayerController()
{
    // Members are destroyed after this body, so the player is cut off first and cannot notify a
    // half-destroyed controller.
    m_Player.delegate = nullptr;
}

void MoviePlayerController::prepareToPlay()
{
    m_Player.loadVideo(FileURL(m_URL));
}

void MoviePlayerController::stop()
{
    m_Player.unloadPlayer();
}

void MoviePlayerController::onPlayerReady()
{
    m_Player.playVideoPlayer();
}

void MoviePlayerController::onPlayerDidFinishPlayingVideo()
{
    if (onFinish)
    {
        // The callback may lead to MPVideoPlayback::finish, which sets onFinish to null; running a
        // copy keeps the function alive until it returns.
        std::function<void()> call = onFinish;
        call();
    }
}

// A movie that fails is treated as one that ended, so the same callback runs for both.
void MoviePlayerController::onPlayerError(const PlatformMediaError*)
{
    onPlayerDidFinishPlayingVideo();
}

MPVideoPlayback::MPVideoPlayback(const std::string& url, const uint8_t color[3], int control, int scaling, bool cancel)
    : controlMode(control), scalingMode(scaling), cancelOnTouch(cancel), m_Alive(std::make_shared<MPVideoPlayback*>(this))
{
    std::memcpy(bgColor, color, 3);
    PalvoPause(true);
    // The same guard as in AVKitVideoPlayback: the start is skipped if the object is deleted
    // first.
    std::weak_ptr<MPVideoPlayback*> alive = m_Alive;
    OnNextTurn([alive, url] {
        if (std::shared_ptr<MPVideoPlayback*> self = alive.lock())
            (*self)->actuallyStartTheMovie(url);
    });
}

MPVideoPlayback::~MPVideoPlayback()
{
    finish();
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    moviePlayer.reset(new MoviePlayerController(url));
    moviePlayer->view()->SetBackgroundColor(bgColor[0], bgColor[1], bgColor[2]);
    moviePlayer->prepareToPlay();
    moviePlayer->controlStyle = controlMode;
    moviePlayer->scalingMode = scalingMode;
    moviePlayer->onFinish = [this] { moviePlayBackDidFinish(); };
    moviePlayer->view()->SetFrame(RootBounds());
    PlatformView* shown = moviePlayer->view();
    if (cancelOnTouch)
    {
        cancelOnTouchView.reset(new CancelOnTouchView([] {
            if (s_CurrentMP != nullptr)
                s_CurrentMP->finish();
        }));
        // Here the movie view sits inside the cancel view, the reverse of the other playback. The
        // climb in CancelOnTouchViewTakesTouch covers both arrangements.
        cancelOnTouchView->AddSubview(moviePlayer->view());
        shown = cancelOnTouchView.get();
    }
    if (PlatformView* root = AppRootView())
        root->AddSubview(shown);
}

void MPVideoPlayback::finish()
{
    if (moviePlayer != nullptr)
    {
        // Cleared before the player is paused and stopped, so a notice sent by those calls cannot
        // lead back into this playback.
        moviePlayer->onFinish = nullptr;
        moviePlayer->view()->RemoveFromSuperview();
    }
    if (cancelOnTouchView != nullptr)
        cancelOnTouchView->RemoveFromSuperview();
    if (moviePlayer != nullptr)
    {
        moviePlayer->pause();
        moviePlayer->stop();
    }
    if (moviePlayer != nullptr || cancelOnTouchView != nullptr)
    {
        // Deletion waits for a later turn because a notice from this player or a touch on this
        // view may be what called finish.
        std::shared_ptr<void> parts(nullptr, [player = moviePlayer.release(), view = cancelOnTouchView.release()](void*) {
            delete view;
            delete player;
        });
        OnNextTurn([parts] {});
    }
    if (s_CurrentMP == this)
    {
        s_CurrentMP = nullptr;
        OnNextTurn([this] { delete this; });
    }
    ResumeEngineWhenPaused();
}

void SetFullscreenVideoHostForTests(const FullscreenVideoHost* host)
{
    s_Host = host;
}

AVKitVideoPlayback* PalvoCurrentAVKitPlayback()
{
    return s_CurrentAVKit;
}

MPVideoPlayback* PalvoCurrentMPPlayback()
{
    return s_CurrentMP;
}

void PalvoFinishFullscreenVideo()
{
    if (s_CurrentAVKit != nullptr)
        s_CurrentAVKit->finish();
    if (s_CurrentMP != nullptr)
        s_CurrentMP->finish();
}

// The returned text is a constant that names the kind of playback chosen; the caller must not free
// it.
const char* PalvoPlayFullscreenMovie(const std::string& path, bool cancelOnTouch)
{
    // One movie at a time: a new one ends the one that plays.
    PalvoFinishFullscreenVideo();
    const uint8_t black[3] = {0, 0, 0};
    if (AVKitVideoPlayback::IsSupported())
    {
        s_CurrentAVKit = new AVKitVideoPlayback(path, black, false, "AVLayerVideoGravityResizeAspect", cancelOnTouch);
        return "avkit";
    }
    s_CurrentMP = new MPVideoPlayback(path, black, 0, 1, cancelOnTouch);
    return "mediaplayer";
}

// The engine's movie services

namespace
{
// Its own delegate: the notices move state from 0 while loading to 1 when ready or 2 on an error.
// Reaching the end of the movie leaves the state as it is.
struct TexturePlayer : VideoPlayerDelegate
{
    void onPlayerReady() override { state = 1; }
    void onPlayerDidFinishPlayingVideo() override {}
    void onPlayerError(const PlatformMediaError*) override { state = 2; }
    VideoPlayer player;
    int state = 0;
    PlatformMediaTime lastSampled = PlatformMediaTimeZero();
    bool sampledOnce = false;
};

// The caller owns the result and must pass it to DestroyTexturePlayer. Null means that loading was
// refused at once; a later failure shows as state 2.
void* CreateTexturePlayer(const char* path)
{
    TexturePlayer* p = new TexturePlayer();
    p->player.delegate = p;
    if (!p->player.loadVideo(FileURL(path)))
    {
        delete p;
        return nullptr;
    }
    return p;
}

int TexturePlayerState(void* player)
{
    return static_cast<TexturePlayer*>(player)->state;
}

void TexturePlayerInfo(void* player, int* width, int* height, double* seconds)
{
    const VideoPlayer& p = static_cast<TexturePlayer*>(player)->player;
    *width = static_cast<int>(p.videoSize().width);
    *height = static_cast<int>(p.videoSize().height);
    *seconds = p.durationSeconds();
}

bool PlayToTexture(void* player)
{
    return static_cast<TexturePlayer*>(player)->player.playToTexture();
}

// Returns 0 when there is no texture or the pixel cannot be read, 1 when rgb was filled from a new
// frame, and 2 when the frame is the one already seen, with rgb untouched.
int PollTexture(void* player, uint8_t* rgb)
{
    TexturePlayer* p = static_cast<TexturePlayer*>(player);
    const intptr_t texture = p->player.curFrameTexture();
    if (texture == 0)
        return 0;
    // A frame is new when the sampler took one: texture names may be reused.
    const PlatformMediaTime sampled = p->player.lastFrameTimestamp();
    // lastSampled begins at time zero, and a movie's first frame may have that time too. Without
    // sampledOnce that frame would compare equal and be reported as 2 instead of being read.
    const bool same = p->sampledOnce && PlatformMediaTimeCompare(sampled, p->lastSampled) == 0;
    p->sampledOnce = true;
    p->lastSampled = sampled;
    if (same)
        return 2;
    return p->player.ReadFramePixel(rgb) ? 1 : 0;
}

void DestroyTexturePlayer(void* player)
{
    delete static_cast<TexturePlayer*>(player);
}

const char* PlayFullscreen(const char* path, bool cancelOnTouch)
{
    return PalvoPlayFullscreenMovie(path, cancelOnTouch);
}
}

void InstallMovieServices()
{
    MovieServices& s = GetMovieServices();
    s.createTexturePlayer = &CreateTexturePlayer;
    s.texturePlayerState = &TexturePlayerState;
    s.texturePlayerInfo = &TexturePlayerInfo;
    s.playToTexture = &PlayToTexture;
    s.pollTexture = &PollTexture;
    s.destroyTexturePlayer = &DestroyTexturePlayer;
    s.playFullscreen = &PlayFullscreen;
    s.finishFullscreen = &PalvoFinishFullscreenVideo;
    s.fullscreenResumedAtFrame = [] { return s_ResumedAtFrame; };
}

// Puts a default-made table in place of the whole set, so no entry installed above remains.
void UninstallMovieServices()
{
    GetMovieServices() = MovieServices{};
}
