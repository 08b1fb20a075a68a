#pragma once

// A started audio manager over a data folder of sound files written by the test, with frames
// that advance the output clock and run both managers' updates.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Audio/WaveBytes.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

inline double& SoundTestSeconds()
{
    static double seconds;
    return seconds;
}
inline double SoundTestClock() { return SoundTestSeconds(); }

// `frames` of a sine at `hz` and amplitude 0.5, 16-bit.
inline std::vector<int16_t> Sine(int frames, int channels, int rate, double hz)
{
    std::vector<int16_t> out;
    for (int f = 0; f < frames; ++f)
    {
        const int16_t v = static_cast<int16_t>(std::lround(16383.0 * std::sin(2.0 * M_PI * hz * f / rate)));
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

// An Ogg Vorbis file of a sine, written by libsndfile.
inline std::vector<unsigned char> OggBytes(int frames, int channels, int rate, const std::string& scratch)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(scratch.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
        return {};
    std::vector<float> samples;
    for (int16_t s : Sine(frames, channels, rate, 1000.0))
        samples.push_back(static_cast<float>(s) / 32768.0f);
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    std::ifstream in(scratch, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SoundTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        PlatformAudioTesting::ClearFailures();
        PlatformAudioTesting::SetDriverCount(1);
        SoundTestSeconds() = 0;
        AudioManager::SetOutputClock(&SoundTestClock);
        // A death test's child (the "threadsafe" style starts it afresh) ends without tearing
        // down, so it writes into its parent's folder, which the parent's tear-down removes.
        const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
        m_Root = std::filesystem::temp_directory_path() / ("sound-test-" + std::to_string(deathTestChild ? getppid() : getpid()));
        std::filesystem::create_directories(m_Root / "Data");
        m_OwnFileSystem = GetFileSystemPtr() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        SetPlayerDataFolder((m_Root / "Data").string());
    }
    void TearDown() override
    {
        PlatformAudioTesting::HoldLoads(false);
        ObjectModelTest::TearDown();
        AudioManager::SetOutputClock(nullptr);
        PlatformAudioTesting::ClearFailures();
        ClearPlayerDataFolder();
        if (m_OwnFileSystem)
            DestroyFileSystem();
        std::filesystem::remove_all(m_Root);
    }

    AudioManager* Start(int virtualVoices = 512)
    {
        AudioManager* manager = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
        SetManagerByIndex(kAudioManager, manager);
        manager->m_VirtualVoiceCount = virtualVoices;
        manager->OnAfterLoad(0);
        EXPECT_NE(manager->GetSoundManager(), nullptr);
        return manager;
    }

    void Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(m_Root / "Data" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Scratch(const std::string& name) const { return (m_Root / name).string(); }

    static StreamedResource Resource(const std::string& path, uint64_t offset, uint64_t size)
    {
        StreamedResource resource;
        resource.m_Source = path;
        resource.m_Offset = offset;
        resource.m_Size = size;
        return resource;
    }

    // One frame: the clock moves `blocks` blocks of 1024 frames at 48,000 Hz, then the audio
    // manager's and the sound manager's updates run.
    static void Frame(int blocks = 0)
    {
        SoundTestSeconds() += blocks * 1024 / 48000.0;
        GetAudioManager().Update();
        GetSoundManager().Update();
    }

    // Frames until the condition holds; the limit only guards against a hang.
    template<class Condition>
    static bool FramesUntil(Condition condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        return true;
    }

    static std::vector<std::string> Lines(int mode)
    {
        std::vector<std::string> out;
        for (const LoggedLine& line : LoggedLines())
        {
            if (line.mode & mode)
                out.push_back(line.message);
        }
        return out;
    }

    std::filesystem::path m_Root;
    bool m_OwnFileSystem = false;
};
