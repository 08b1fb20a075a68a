#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Palvo/CMVideoSampling.h"
#include "Platform/Media/PlatformMedia.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() {}
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // The error, or null when there is none to give.
    virtual void onPlayerError(const PlatformMediaError* error) = 0;
};

// A view showing a player's frames: its layer is the player layer.
class VideoPlayerView
{
public:
    std::shared_ptr<PlatformPlayer> player;
};

struct VideoSize
{
    double width = 0;
    double height = 0;
};

// Plays a movie into a view or into textures (curFrameTexture, once per engine frame).
class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);

    VideoPlayerDelegate* delegate = nullptr;
    PlatformPlayer* player() const { return m_Player.get(); }

    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(const PlatformMediaTime& time);
    // GL name or Metal texture pointer of the current frame; 0 when none.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return m_PlayerReady; }
    VideoSize videoSize() const { return m_VideoSize; }
    PlatformMediaTime duration() const { return _duration; }
    double durationSeconds() const;
    void unloadPlayer();
    void reportError(const PlatformMediaError& error, const char* category);
    void reportErrorWithString(const char* error, const char* category);

    // What the engine's movie services read: the time of the frame sampled last and its texture.
    PlatformMediaTime lastFrameTimestamp() const { return _lastFrameTimestamp; }
    void* currentCacheTexture() const { return _videoSampling.cvTextureCacheTexture; }
    // RGB of the current frame's centre, read from its texture; false without one.
    bool ReadFramePixel(uint8_t* rgb) const;

    // The process-wide audio-route flag, set by any player on a route change and never cleared.
    static bool AudioRouteChanged();
    static void audioRouteChanged();

private:
    template<class Block> bool PlayWithPrepareBlock(Block block);
    bool PlayWithoutBlock();
    void prepareAsset(const std::shared_ptr<PlatformMediaAsset>& asset);
    void ItemStatusChanged(int status);
    void CurrentItemChanged(PlatformPlayerItem* item);
    void Ready();
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void StopObservingItem();

    std::shared_ptr<PlatformPlayerItem> _playerItem;
    std::shared_ptr<PlatformPlayer> m_Player;
    std::unique_ptr<PlatformAssetReader> _reader;
    bool _videoOut = false;
    PlatformSampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling = {};
    PlatformMediaTime _duration, _curTime, _curFrameTimestamp, _lastFrameTimestamp;
    VideoSize m_VideoSize;
    bool m_PlayerReady = false, _assetReady = false, _itemReady = false;
    // Completions that arrive after the player is gone find this expired.
    std::shared_ptr<VideoPlayer*> m_Alive;
};
