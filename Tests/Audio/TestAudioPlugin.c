/* A native plug-in for the audio tests that publishes effect definitions; it links nothing of the
   engine. TestAudioPluginPublish chooses which definitions the query answers (a bit each):
   1 "Test Spatializer" (spatializer; its distance attenuation answers 0.375), 2 "Test Plain" (no
   create; process copies), 4 "Test Failing" (process answers 3), 8 "Test SideChain" (side-chain
   target; process records the buffer's first float before it runs), 16 three damaged ones: a
   name without terminator, parameter names and units without terminator, and one whose
   parameter count is past the bound. */
#include <stdint.h>
#include <string.h>

typedef struct State
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t pad0;
    void* hostState;
    void* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostVersion;
} State;

typedef int32_t (*Attenuation)(State*, float, float, float*);

typedef struct Spatializer
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    Attenuation distanceAttenuation;
} Spatializer;

typedef struct Parameter
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum, maximum, defaultValue;
    uint8_t reserved[12];
} Parameter;

typedef struct Definition
{
    uint32_t structSize, parameterStructSize, apiVersion, pluginVersion, channels, parameterCount;
    uint64_t flags;
    char name[32];
    int32_t (*create)(State*);
    int32_t (*release)(State*);
    int32_t (*reset)(State*);
    int32_t (*process)(State*, float*, float*, uint32_t, int32_t, int32_t);
    int32_t (*setPosition)(State*, uint32_t);
    Parameter* parameters;
    int32_t (*setFloat)(State*, int32_t, float);
    int32_t (*getFloat)(State*, int32_t, float*, char*);
    void* reserved;
} Definition;

#define EXPORT __attribute__((visibility("default")))

static int s_Publish;
/* What the side-chain target's process saw first in its buffer, and the parameters set. */
EXPORT float TestAudioPluginSideChainSeen;
EXPORT int32_t TestAudioPluginLastIndex = -1;

EXPORT void TestAudioPluginPublish(int which) { s_Publish = which; }

static int32_t Distance(State* state, float distance, float in, float* out)
{
    (void)state;
    (void)distance;
    (void)in;
    *out = 0.375f;
    return 0;
}

static int32_t SpatializerCreate(State* state)
{
    ((Spatializer*)state->spatializerData)->distanceAttenuation = &Distance;
    return 0;
}

static int32_t Copy(State* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
{
    (void)state;
    (void)outChannels;
    memcpy(out, in, sizeof(float) * length * (uint32_t)inChannels);
    return 0;
}

static int32_t Fail(State* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
{
    Copy(state, in, out, length, inChannels, outChannels);
    return 3;
}

static int32_t SideChainProcess(State* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels)
{
    TestAudioPluginSideChainSeen = state->sideChainBuffer[0];
    return Copy(state, in, out, length, inChannels, outChannels);
}

static int32_t SetFloat(State* state, int32_t index, float value)
{
    (void)state;
    (void)value;
    TestAudioPluginLastIndex = index;
    return 0;
}

static Parameter s_Parameters[2] = {
    {"Gain", "dB", "The gain", -80.0f, 0.0f, 0.0f, {0}},
    {"Mix", "%", "The mix", 0.0f, 1.0f, 1.0f, {0}},
};
static Parameter s_Unterminated[1];

static Definition s_Definitions[7] = {
    {136, 64, 0x010300, 1, 0, 0, 2, "Test Spatializer", &SpatializerCreate, 0, 0, &Copy, 0, 0, 0, 0, 0},
    {136, 64, 0x010300, 1, 0, 2, 0, "Test Plain", 0, 0, 0, &Copy, 0, s_Parameters, &SetFloat, 0, 0},
    {136, 64, 0x010300, 1, 0, 0, 0, "Test Failing", 0, 0, 0, &Fail, 0, 0, 0, 0, 0},
    {136, 64, 0x010300, 1, 0, 0, 1, "Test SideChain", 0, 0, 0, &SideChainProcess, 0, 0, 0, 0, 0},
    {136, 64, 0x010300, 1, 0, 0, 0, "", 0, 0, 0, &Copy, 0, 0, 0, 0, 0},
    {136, 64, 0x010300, 1, 0, 1, 0, "Test Unterminated", 0, 0, 0, &Copy, 0, s_Unterminated, 0, 0, 0},
    {136, 64, 0x010300, 1, 0, 5000000, 0, "Test Too Many", 0, 0, 0, &Copy, 0, s_Parameters, 0, 0, 0},
};
static Definition* s_Published[7];

EXPORT int32_t PalvoPluginQueryAudioEffects(void** definitions)
{
    int32_t count = 0;
    /* The damaged ones: 32 bytes of name and 16 of parameter name and unit without a terminator. */
    memset(s_Definitions[4].name, 'N', sizeof(s_Definitions[4].name));
    memset(s_Unterminated[0].name, 'P', sizeof(s_Unterminated[0].name));
    memset(s_Unterminated[0].unit, 'U', sizeof(s_Unterminated[0].unit));
    for (int i = 0; i < 4; ++i)
        if (s_Publish & (1 << i))
            s_Published[count++] = &s_Definitions[i];
    if (s_Publish & 16)
        for (int i = 4; i < 7; ++i)
            s_Published[count++] = &s_Definitions[i];
    *definitions = s_Published;
    return count;
}
