#pragma once

// The sound layer: a system that owns a network of mixing units (channels, channel groups,
// effects), sounds decoded by libsndfile, channels resampled by libsamplerate, and an output
// that pulls the network in blocks. The "headless" output mixes on its own thread up to a clock
// the host gives it; its mix can be kept in a 32-bit float WAV file.
//
// Every operation answers an FMOD_RESULT (0 for success). Objects are created by the system and
// released through their release operations; everything is driven from one thread apart from the
// output thread, which only pulls the network under the system's lock.

#include <atomic>
#include <string>
#include <vector>
#include <cstdint>

typedef int FMOD_RESULT;

enum : int
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INITIALIZATION = 30,
    FMOD_ERR_INITIALIZED = 31,
    FMOD_ERR_INVALID_HANDLE = 33,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_INIT = 58,
    FMOD_ERR_PLUGIN_MISSING = 62,
    FMOD_ERR_UNINITIALIZED = 80,
    FMOD_ERR_UNSUPPORTED = 81,
};

// The text of a result: "No errors." for 0, "Unknown error." above the last code (95).
const char* FMOD_ErrorString(FMOD_RESULT result);

enum FMOD_OUTPUTTYPE
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_HEADLESS = 100,
    FMOD_OUTPUTTYPE_WINDOWED = 101,
};

enum FMOD_SPEAKERMODE
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_SRS5_1_MATRIX = 7,
};

enum FMOD_SOUND_FORMAT
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

enum FMOD_TIMEUNIT : unsigned
{
    FMOD_TIMEUNIT_MS = 1,
    FMOD_TIMEUNIT_PCM = 2,
    FMOD_TIMEUNIT_RAWBYTES = 8,
};

typedef unsigned FMOD_MODE;
enum : unsigned
{
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,
    FMOD_OPENRAW = 0x1000,
    FMOD_IGNORETAGS = 0x2000000,
    FMOD_ACCURATETIME = 0x4000,
    FMOD_MPEGSEARCH = 0x8000,
    // Opened on a loader thread; getOpenState tells when the sound is ready.
    FMOD_NONBLOCKING = 0x10000,
};

// Memory types: the low bits of the type passed to the memory callbacks.
enum : unsigned
{
    FMOD_MEMORY_STREAM_FILE = 1,
    FMOD_MEMORY_STREAM_DECODE = 2,
    FMOD_MEMORY_SAMPLEDATA = 4,
    FMOD_MEMORY_DSP_OUTPUTBUFFER = 8,
    FMOD_MEMORY_PLUGIN = 16,
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

enum FMOD_SYSTEM_CALLBACKTYPE
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

enum FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    FMOD_DELAYTYPE_MAX = 4,
};

enum FMOD_OPENSTATE
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

enum FMOD_CHANNEL_CALLBACKTYPE
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
};

struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned Flags;
    void* ConnectionPoint;
};

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned size, unsigned type);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* block, unsigned size, unsigned type);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* block, unsigned type);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userData);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned size, unsigned* read, void* userData);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned position, void* userData);

namespace FMOD
{
class System;
class Sound;
class Reverb;
struct ReverbUnit;
struct Decoder;
struct StreamState;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
}

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
// Raised during System::update on the thread that calls it: type 0 when a channel has ended.
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1, void* data2);
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);
typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data, unsigned length);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound, unsigned position, FMOD_TIMEUNIT unit);

struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;
    void* plugindata;
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
// Processes `length` frames of interleaved floats: `inChannels` in, `*outChannels` out.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* state, unsigned position);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* text);

struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};
static_assert(sizeof(FMOD_DSP_PARAMETERDESC) == 56);

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned version;
    int channels;
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* config;
    int configwidth;
    int configheight;
    void* userdata;
};
static_assert(sizeof(FMOD_DSP_DESCRIPTION) == 136);

struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned length;
    unsigned fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    unsigned decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    int* inclusionlist;
    int inclusionlistnum;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    void* nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;
    int suggestedsoundtype;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    int speakermap;
    void* initialsoundgroup;
    unsigned initialseekposition;
    int initialseekpostype;
    int ignoresetfilesystem;
    int reserved0;
    unsigned audioqueuepolicy;
    unsigned minmidigranularity;
    int nonblockthreadid;
    void* reserved1;
    void* reserved2;
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216);

// Driver data given to init; read on phones only (audio category and mixing flags).
struct FMOD_IPHONE_EXTRADRIVERDATA
{
    int sessionCategory;
    bool forceSpeakerOutput;
    bool forceMixWithOthers;
};

struct FMOD_VECTOR
{
    float x, y, z;
};

// The built-in unit types the layer makes (createDSPByType): a pass-through mixer, a second-order
// low-pass (parameter 0 the cutoff in Hz, 1 the resonance) and the SFX reverb (the I3DL2
// properties of setProperties on its reverb). Other types are not supported.
enum FMOD_DSP_TYPE
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_LOWPASS = 3,
    FMOD_DSP_TYPE_SFXREVERB = 17,
};

// Environment reverb properties (80 bytes); levels in mB, times in seconds, Diffusion and Density
// in percent.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned Flags;
};
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80);

namespace FMOD
{
FMOD_RESULT Memory_Initialize(void* pool, int poolLength, FMOD_MEMORY_ALLOCCALLBACK alloc, FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free, unsigned types);
FMOD_RESULT Debug_SetLevel(unsigned level);
FMOD_RESULT System_Create(System** system);

class DSPConnection
{
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);

    // The layer's own state, not for callers.
    friend class DSP;
    friend struct SystemImpl;
    DSP* m_Input = nullptr;
    DSP* m_Output = nullptr;
    float m_Mix = 1.0f;
};

class DSP
{
public:
    FMOD_RESULT release();
    // Leaves the chain it is in: what fed it feeds what it fed.
    FMOD_RESULT remove();
    FMOD_RESULT addInput(DSP* input, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT getNumInputs(int* count);
    FMOD_RESULT getNumOutputs(int* count);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** connection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** connection);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* text, int textLength);
    FMOD_RESULT getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);
    FMOD_RESULT getSystemObject(System** system);

    // The layer's own state, not for callers.
    friend struct SystemImpl;
    friend class ChannelGroup;
    friend class Channel;
    friend class System;
    DSP() = default;
    ~DSP();
    void Pull(float* out, unsigned frames, int channels, uint64_t tick);

    System* m_System = nullptr;
    FMOD_DSP_DESCRIPTION m_Description{};
    FMOD_DSP_STATE m_State{};
    DSPConnection** m_Inputs = nullptr;
    int m_InputCount = 0;
    int m_InputCapacity = 0;
    DSPConnection** m_Outputs = nullptr;
    int m_OutputCount = 0;
    int m_OutputCapacity = 0;
    bool m_Active = true;
    bool m_Bypass = false;
    // A group's unit: its volume, and silence while the group is paused.
    float m_Gain = 1.0f;
    bool m_Silenced = false;
    uint64_t m_PulledTick = ~uint64_t(0);
    void* m_UserData = nullptr;
    // What the unit produces besides its inputs (a channel's samples); null for a plain unit.
    Channel* m_Channel = nullptr;
    float* m_Buffer = nullptr;
    float* m_Scratch = nullptr;
    unsigned m_BufferFloats = 0;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getDSPHead(DSP** head);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT getName(char* name, int length);
    FMOD_RESULT getNumGroups(int* count);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    // A muted group mixes nothing; its group volume is a factor of its own beside setVolume's;
    // its pitch is kept (channels do not follow it here).
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setGroupVolume(float volume);
    FMOD_RESULT getGroupVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    // The channels that play into the group itself (not its child groups).
    FMOD_RESULT getNumChannels(int* count);
    FMOD_RESULT getChannel(int index, Channel** channel);

    // The layer's own state, not for callers.
    friend struct SystemImpl;
    friend class System;
    friend class Channel;
    ChannelGroup() = default;
    bool m_Muted = false;
    float m_Volume = 1.0f;
    float m_GroupVolume = 1.0f;
    float m_Pitch = 1.0f;
    System* m_System = nullptr;
    char m_Name[64] = {};
    // The group's own unit (its volume applies there) and, below it, the unit its channels and
    // child groups connect to; effects added to the group go above the head.
    DSP* m_Unit = nullptr;
    DSP* m_Target = nullptr;
    DSP* m_Head = nullptr;
    ChannelGroup* m_Parent = nullptr;
    ChannelGroup** m_Children = nullptr;
    int m_ChildCount = 0;
    int m_ChildCapacity = 0;
    bool m_Paused = false;
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT getPosition(unsigned* position, FMOD_TIMEUNIT unit);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned hi, unsigned lo);
    FMOD_RESULT getDSPHead(DSP** head);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setPosition(unsigned position, FMOD_TIMEUNIT unit);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity);
    FMOD_RESULT getPan(float* pan);
    FMOD_RESULT get3DPanLevel(float* level);
    FMOD_RESULT get3DSpread(float* angle);
    FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);

    // The layer's own state, not for callers.
    friend struct SystemImpl;
    friend class DSP;
    friend class System;
    Channel() = default;
    ~Channel();
    // Writes `frames` frames of `channels` output channels into `out` (cleared first).
    void Render(float* out, unsigned frames, int channels, uint64_t tick);

    System* m_System = nullptr;
    Sound* m_Sound = nullptr;
    DSP* m_Unit = nullptr;
    void* m_Resampler = nullptr;
    double m_Position = 0.0; // frames of the sound consumed
    float m_Frequency = 0.0f;
    float m_Volume = 1.0f;
    bool m_Paused = false;
    bool m_Playing = true;
    uint64_t m_StartTick = 0;
    void* m_UserData = nullptr;
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;
    bool m_EndReported = false;
    bool m_Mute = false;
    bool m_Loop = false;
    bool m_LoopSet = false;
    float m_Pan = 0.0f;
    // Placement of a sound opened with FMOD_3D (a 2D sound is only panned), and what the last
    // 3D pass made of it for the mix: per input channel (the first two) its gains into the left
    // and right output, the distance factor for outputs that are not stereo, and the Doppler
    // factor of the frequency.
    bool m_Is3D = false;
    FMOD_VECTOR m_Position3D{};
    FMOD_VECTOR m_Velocity3D{};
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_PanLevel = 1.0f;
    float m_Spread = 0.0f;
    float m_DopplerLevel = 1.0f;
    float m_Gains[2][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}};
    float m_DistanceGain = 1.0f;
    double m_Doppler = 1.0;
    int m_Priority = 128;
    FMOD_REVERB_CHANNELPROPERTIES m_Reverb{};
    float* m_Input = nullptr;
    unsigned m_InputFloats = 0;
    // Frames taken from the sound and not yet mixed; a compressed sample's channel decodes its
    // own, a stream's channel takes what the stream thread decoded.
    float* m_Stage = nullptr;
    unsigned m_StageAt = 0;
    unsigned m_StageCount = 0;
    uint64_t m_SourceFrame = 0;
    bool m_SourceEnded = false;
    // Whether it has played backwards since its position was last set.
    bool m_MovedBackwards = false;
    Decoder* m_Decoder = nullptr;
    // The unit a channel of playDSP plays (no sound).
    DSP* m_PlayedDSP = nullptr;
    void RenderPlayedDSP(float* out, unsigned frames, int channels);
    enum Fill { kFilled, kStarving, kEnded };
    Fill FillStage(bool loop);
    void Consume(unsigned frames);
    void WaitForStream(StreamState& stream, bool loop);
    bool Looping() const;
    void DetachStream();
};

// A 3D reverb: an "SFX Reverb" unit (connected below the output's root) that the channels send to
// by their reverb Room level (gain 10^(Room/2000)), weighed by their distance to the reverb: 1
// inside the minimum distance, 0 beyond the maximum, linear between.
class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance);
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);

    // The layer's own state, not for callers.
    friend struct SystemImpl;
    friend class System;
    Reverb() = default;
    ~Reverb();
    System* m_System = nullptr;
    DSP* m_Unit = nullptr;
    bool m_Active = false;
    FMOD_VECTOR m_Position{};
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    FMOD_REVERB_PROPERTIES m_Properties{};
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getLength(unsigned* length, FMOD_TIMEUNIT unit);
    FMOD_RESULT getFormat(int* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, unsigned* percent, bool* starving, bool* diskBusy);
    FMOD_RESULT getNumSubSounds(int* count);
    FMOD_RESULT getSubSound(int index, Sound** subSound);
    FMOD_RESULT setLoopPoints(unsigned start, FMOD_TIMEUNIT startUnit, unsigned end, FMOD_TIMEUNIT endUnit);
    FMOD_RESULT getLoopPoints(unsigned* start, FMOD_TIMEUNIT startUnit, unsigned* end, FMOD_TIMEUNIT endUnit);
    // The decoded samples, interleaved floats; null for a compressed sample or a stream (ours:
    // tests read them back).
    const float* samples() const { return m_Samples; }
    // The encoded bytes a compressed sample keeps (ours).
    size_t encodedSize() const { return m_EncodedSize; }

    // The layer's own state, not for callers.
    friend struct SystemImpl;
    friend class System;
    friend class Channel;
    Sound() = default;
    ~Sound();
    System* m_System = nullptr;
    float* m_Samples = nullptr;
    unsigned m_Frames = 0;
    int m_Channels = 0;
    int m_Rate = 0;
    FMOD_MODE m_Mode = 0;
    void* m_UserData = nullptr;
    int m_Users = 0;
    bool m_Released = false;
    unsigned m_LoopStart = 0;
    unsigned m_LoopEnd = 0;
    // 0 ready, 1 loading (a loader thread decodes), 2 error.
    std::atomic<int> m_OpenState{0};
    void* m_Loader = nullptr;
    // The logical streams of a chained file, each a sound of its own released with this one.
    Sound** m_SubSounds = nullptr;
    int m_SubSoundCount = 0;
    Sound* m_Parent = nullptr;
    // What it plays from: decoded samples, its encoded bytes (a compressed sample: every channel
    // decodes them as it plays) or a stream decoded ahead on the stream thread.
    enum Kind { kSample, kCompressed, kStream };
    int m_Kind = kSample;
    unsigned char* m_Encoded = nullptr;
    size_t m_EncodedSize = 0;
    StreamState* m_Stream = nullptr;
};

struct SystemImpl;

class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* count);
    FMOD_RESULT getDriverInfo(int id, char* name, int length);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriverCaps(int id, int* caps, int* minFrequency, FMOD_SPEAKERMODE* speakerMode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setDSPBufferSize(unsigned length, int count);
    FMOD_RESULT getDSPBufferSize(unsigned* length, int* count);
    FMOD_RESULT setSoftwareFormat(int rate, FMOD_SOUND_FORMAT format, int outputChannels, int maxInputChannels, int resampler);
    FMOD_RESULT getSoftwareFormat(int* rate, FMOD_SOUND_FORMAT* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits);
    FMOD_RESULT setSoftwareChannels(int count);
    FMOD_RESULT setStreamBufferSize(unsigned size, unsigned unit);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek, void* asyncRead, void* asyncCancel, int blockAlign);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    FMOD_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity, FMOD_VECTOR* forward, FMOD_VECTOR* up);
    FMOD_RESULT init(int maxChannels, unsigned flags, void* extraDriverData);
    FMOD_RESULT close();
    FMOD_RESULT update();
    FMOD_RESULT getDSPClock(unsigned* hi, unsigned* lo);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT createReverb(Reverb** reverb);
    // Plays a unit as a channel's source: it reads silence at the output's rate and channel count
    // and its output is mixed at the channel's volume (a stereo channel's centre pan is unity).
    FMOD_RESULT playDSP(DSP* dsp, ChannelGroup* group, bool paused, Channel** channel);
    FMOD_RESULT getDSPHead(DSP** head);
    // name_or_data is a file name (through the installed file callbacks), or with FMOD_OPENMEMORY
    // the bytes themselves (exinfo->length long).
    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);

    // Ours. The headless output mixes up to `seconds` of the clock the host gives (its own
    // thread); update() waits until it has reached the last whole block before that time.
    FMOD_RESULT setOutputClock(double seconds);
    // Ours. The headless output mixes exactly up to `frames` frames of its clock, the last block
    // cut short where that falls inside one; update() waits until it has.
    FMOD_RESULT setOutputFrames(uint64_t frames);
    // Keeps the mix in a 32-bit float WAV file; set before init.
    FMOD_RESULT setCaptureFile(const char* path);
    // Raises the device-list callback in the next update (the windowed output's device events).
    FMOD_RESULT signalDeviceListChanged();
    SystemImpl* internals() const { return m_Impl; }

private:
    friend struct SystemImpl;
    friend class DSP;
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;
    friend class Reverb;
    friend FMOD_RESULT System_Create(System** system);
    System() = default;
    ~System();
    SystemImpl* m_Impl = nullptr;
};
}

// Test entries: the layer's next call of `operation` (for example "System::init") answers
// `result` instead of running; the driver count the output reports; the DSP clock.
namespace PlatformAudioTesting
{
void FailNextCall(const char* operation, FMOD_RESULT result);
void ClearFailures();
void SetDriverCount(int count);
void SetDSPClock(FMOD::System* system, uint64_t clock);
// While held, non-blocking opens wait before decoding (their sounds stay loading).
void HoldLoads(bool hold);
// The sounds the system holds (containers count once, with their sub-sounds).
size_t SoundCount(FMOD::System* system);
// Whether the calling thread is the stream thread of some system.
bool OnStreamThread();
// The frames a stream has decoded ahead of its channel (interleaved), and whether its decoder
// reached the end; empty for other sounds.
std::vector<float> StreamBuffered(FMOD::Sound* sound, bool* ended = nullptr);
// While held, the stream thread decodes nothing (a machine too slow to keep up); the waits of a
// rendered output (setOutputFrames) for a stream or a non-blocking load, counted from the start
// of the process.
void HoldStreams(bool hold);
int RenderWaits();
// Records every channel call as "<operation> <arguments>" until taken.
void StartJournal();
// Records every group, unit and sound release and the system's close as "<operation> <name>" (a
// sound by its length in frames) until taken.
void StartLifetimeJournal();
std::vector<std::string> TakeJournal();
}
