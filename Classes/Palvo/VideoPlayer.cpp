/*
 * Plays a movie through a platform player, either in a view or as textures fetched frame by frame.
 * loadVideo loads the asset's values asynchronously and continues in prepareAsset on the main
 * queue; the player becomes ready when both the current item's change and its ready status have
 * been reported, in whichever order. Until then the play calls return false. For textures a
 * separate asset reader decodes the file, and curFrameTexture moves it forward to the player's
 * clock. unloadPlayer takes everything down again and is also what the destructor runs.
 */
#include "Classes/Palvo/VideoPlayer.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/Palvo/CVTextureCache.h"

namespace
{
std::atomic<bool> s_AudioRouteChanged{false};

PlatformMediaTime Zero()
{
    return PlatformMediaTimeMake(0, 1);
}
}

bool VideoPlayer::AudioRouteChanged()
{
    return s_AudioRouteChanged.load();
}

void VideoPlayer::audioRouteChanged()
{
    s_AudioRouteChanged = true;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    std::shared_ptr<PlatformMediaAsset> asset = PlatformMediaAsset::CreateWithURL(url);
    return asset != nullptr && asset->IsFileURL();
}

VideoPlayer::VideoPlayer() : m_Alive(std::make_shared<VideoPlayer*>(this))
{
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = Zero();
}

VideoPlayer::~VideoPlayer()
{
    unloadPlayer();
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<PlatformMediaAsset> asset = PlatformMediaAsset::CreateWithURL(url);
    if (asset == nullptr)
        return false;
    // Loading may finish after this object is gone; the weak reference then no longer locks and
    // the asset is simply let go. The lock is taken in the block on the main queue, right before
    // the use.
    std::weak_ptr<VideoPlayer*> alive = m_Alive;
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [alive, asset] {
        PlatformMediaPostToMain([alive, asset] {
            if (std::shared_ptr<VideoPlayer*> self = alive.lock())
                (*self)->prepareAsset(asset);
        });
    });
    // True means that loading has started. Later failures reach the caller through the delegate.
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<PlatformMediaAsset>& asset)
{
    for (const char* key : {"tracks", "playable"})
    {
        PlatformMediaError error;
        if (asset->StatusOfValue(key, &error) == kMediaValueFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The old item's callbacks point at this object and would report its status or end as if they
    // came from the new video.
    StopObservingItem();
    _playerItem = PlatformPlayerItem::Create(asset);
    // Observers are attached before the player gets the item, so that a status change caused by
    // handing it over is not missed.
    _playerItem->ObserveStatus([this](int status) { ItemStatusChanged(status); });
    _playerItem->ObserveDidPlayToEnd([this] {
        if (delegate != nullptr)
            delegate->onPlayerDidFinishPlayingVideo();
    });
    // The player is created once and kept over later loads, which just exchange its item.
    if (m_Player == nullptr)
    {
        m_Player = PlatformPlayer::Create(_playerItem);
        m_Player->ObserveCurrentItem([this](PlatformPlayerItem* item) { CurrentItemChanged(item); });
        m_Player->allowsExternalPlayback = false;
    }
    if (m_Player->CurrentItem() != _playerItem)
        m_Player->ReplaceCurrentItem(_playerItem);
    else
        m_Player->Seek(Zero());
}

void VideoPlayer::CurrentItemChanged(PlatformPlayerItem* item)
{
    if (item == nullptr)
        return;
    // One half of being ready; ItemStatusChanged sets the other. Whichever comes second finds both
    // flags set and calls Ready.
    _itemReady = true;
    if (_assetReady)
        Ready();
}

void VideoPlayer::ItemStatusChanged(int status)
{
    if (status == kPlayerItemStatusReadyToPlay)
    {
        const std::shared_ptr<PlatformMediaAsset>& asset = _playerItem->Asset();
        if (asset->HasVideoTrack())
        {
            m_VideoSize.width = asset->NaturalWidth();
            m_VideoSize.height = asset->NaturalHeight();
        }
        _duration = _playerItem->Duration();
        _assetReady = true;
        if (_itemReady)
            Ready();
    }
    else if (status == kPlayerItemStatusFailed)
        reportError(_playerItem->Error(), "prepareAsset");
}

void VideoPlayer::Ready()
{
    m_PlayerReady = true;
    if (delegate != nullptr)
        delegate->onPlayerReady();
}

// Runs the block only for a ready player and starts playback only if it returns true. A failed
// prepareReader thus ends playToTexture before any sound is heard.
template<class Block>
bool VideoPlayer::PlayWithPrepareBlock(Block block)
{
    if (!m_PlayerReady || !block())
        return false;
    // A frame stamp of zero is not ahead of the player's clock, so curFrameTexture pulls a sample
    // as soon as the clock shows a new time.
    _curFrameTimestamp = _lastFrameTimestamp = Zero();
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayWithoutBlock()
{
    return PlayWithPrepareBlock([] { return true; });
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return PlayWithPrepareBlock([this, view] {
        view->player = m_Player;
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    return PlayWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return PlayWithoutBlock();
}

bool VideoPlayer::isPlaying() const
{
    return m_PlayerReady && m_Player->Rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(Zero());
}

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(PlatformMediaTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(const PlatformMediaTime& time)
{
    if (m_Player != nullptr)
        m_Player->Seek(time);
    _curFrameTimestamp = _lastFrameTimestamp = time;
}

double VideoPlayer::durationSeconds() const
{
    return PlatformMediaTimeIsValid(_duration) ? PlatformMediaTimeGetSeconds(_duration) : 0.0;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The volume belongs to the item, one entry per audio track. A later load creates a new item,
    // for which it has to be set again.
    std::vector<PlatformPlayerItem::VolumeEntry> mix;
    for (int track : _playerItem->Asset()->AudioTrackIDs())
        mix.push_back({track, volume});
    _playerItem->SetAudioMix(mix);
    return true;
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader runs forward once, so each start in texture mode cancels the old one and makes a
    // new one from time zero.
    cleanupAssetReader();
    const std::shared_ptr<PlatformMediaAsset>& asset = _playerItem->Asset();
    if (!asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    PlatformMediaError error;
    _reader = PlatformAssetReader::Create(asset, error);
    if (_reader == nullptr)
    {
        // Where the framework would go on with a reader that cannot read, nothing is left to go on with.
        reportError(error, "prepareReader");
        return false;
    }
    // Range and output have to be set before StartReading; a running reader does not take them.
    _reader->SetTimeRange(Zero(), _duration);
    if (!_reader->CanAddVideoOutput(kPlatformPixelFormatBGRA))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->AddVideoOutput(kPlatformPixelFormatBGRA);
    _reader->alwaysCopiesSampleData = false;
    _videoOut = true;
    if (_reader->StartReading())
    {
        // Releases the last sample and the old sampling state before the init below overwrites
        // that state.
        cleanupCVTextureCache();
        CMVideoSamplingInit(&_videoSampling);
        return true;
    }
    reportError(_reader->Error(), "prepareReader");
    return false;
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
        return 0;
    // The previous texture is the answer for calls that find no newer frame.
    intptr_t result = static_cast<intptr_t>(CMVideoSamplingLastTexture(&_videoSampling));
    const PlatformMediaTime now = m_Player != nullptr ? m_Player->CurrentTime() : Zero();
    if (s_AudioRouteChanged && m_Player != nullptr && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    // An unchanged clock (paused, or asked twice at the same moment) or a reader that has finished
    // leaves the picture as it is.
    if (PlatformMediaTimeCompare(now, _curTime) == 0 || _reader->Status() != kAssetReaderReading)
        return result;
    _curTime = now;
    // Skips frames to catch up. With samples at 0, 0.04, 0.08 and 0.12 s and the clock at 0.1, it
    // reads on until 0.12 passes the clock; that sample is shown and the earlier ones are released
    // unseen.
    while (_reader->Status() == kAssetReaderReading && PlatformMediaTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        if (_cmSampleBuffer != nullptr)
            _cmSampleBuffer->Release();
        _cmSampleBuffer = _reader->CopyNextSampleBuffer();
        // No sample is left or reading failed. The cleanup releases the textures too, so 0 is
        // returned and not the `result` taken above.
        if (_cmSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->PresentationTime();
    }
    // The held sample was already converted and the clock has not passed it yet.
    if (PlatformMediaTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) >= 0)
        return result;
    _lastFrameTimestamp = _curFrameTimestamp;
    int width = 0, height = 0;
    result = static_cast<intptr_t>(CMVideoSamplingSample(&_videoSampling, _cmSampleBuffer, &width, &height));
    m_VideoSize.width = width;
    m_VideoSize.height = height;
    return result;
}

bool VideoPlayer::ReadFramePixel(uint8_t* rgb) const
{
    uint8_t rgba[4];
    // Reads the pixel in the middle of the frame; a 640 x 360 video is read at (320, 180). Alpha
    // is dropped below.
    if (!ReadCVTexturePixel(_videoSampling.cvTextureCacheTexture, static_cast<int>(m_VideoSize.width) / 2, static_cast<int>(m_VideoSize.height) / 2, rgba))
        return false;
    std::memcpy(rgb, rgba, 3);
    return true;
}

void VideoPlayer::reportError(const PlatformMediaError& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.description.c_str());
    if (!error.failureReason.empty())
        std::printf("%s\n", error.failureReason.c_str());
    std::fflush(stdout);
    // The delegate gets a pointer to the caller's error object and has to copy what it wants to
    // keep after the call.
    if (delegate != nullptr)
        delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error);
    std::fflush(stdout);
    // There is no platform error behind a plain text, so the delegate must accept null.
    if (delegate != nullptr)
        delegate->onPlayerError(nullptr);
}

void VideoPlayer::cleanupCVTextureCache()
{
    if (_cmSampleBuffer != nullptr)
        _cmSampleBuffer->Release();
    // curFrameTexture releases a non-null sample before fetching the next, so a pointer left here
    // would be released twice.
    _cmSampleBuffer = nullptr;
    CMVideoSamplingRelease(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader != nullptr)
        _reader->CancelReading();
    // A null reader is how curFrameTexture knows that no texture playback is set up.
    _reader.reset();
    _videoOut = false;
}

void VideoPlayer::StopObservingItem()
{
    if (_playerItem != nullptr)
    {
        // The player may still hold the item after this object lets go of it, so its callbacks are
        // removed and not left to die with the item.
        _playerItem->ObserveStatus(nullptr);
        _playerItem->ObserveDidPlayToEnd(nullptr);
    }
    _playerItem.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (m_Player != nullptr)
    {
        if (m_Player->CurrentItem() != nullptr)
            m_Player->CurrentItem()->ObserveStatus(nullptr);
        // Detached before the pause and the release, so that neither can call back into an object
        // that is being taken down.
        m_Player->ObserveCurrentItem(nullptr);
        m_Player->Pause();
        m_Player.reset();
    }
    StopObservingItem();
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoSize = VideoSize();
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = Zero();
    // isPlaying, pause and resume use m_Player on the strength of m_PlayerReady; with the player
    // gone the flag has to fall as well. The other two make the next load wait for both reports
    // again.
    m_PlayerReady = _assetReady = _itemReady = false;
}
