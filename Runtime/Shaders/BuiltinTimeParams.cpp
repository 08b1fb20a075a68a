/*
 * Computes the built-in shader vectors for time and colour space and writes them into a block of
 * parameter values. SetBuiltinTimeAndColorSpaceParams gathers the inputs from the time manager and
 * the graphics device, then hands them to SetBuiltinTimeAndColorSpaceValues, which does the
 * arithmetic. The slots are looked up by name once and kept for later calls, so the built-in names
 * must be set up before the first lookup.
 */
#include "Runtime/Shaders/BuiltinTimeParams.h"

#include <cmath>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
struct TimeVectorIndices
{
    // The initialiser in Indices fills these by position, so both lists must keep the same order;
    // a swap would still compile.
    int time, sinTime, cosTime, piTime, deltaTime, grey, twice, dielectric, luminance;
};

int VectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}

const TimeVectorIndices& Indices()
{
    // A function-local static is filled on the first call alone, so whatever the lookups give then
    // stays for the life of the program.
    static const TimeVectorIndices indices = {VectorIndex("_Time"),
                                              VectorIndex("_SinTime"),
                                              VectorIndex("_CosTime"),
                                              VectorIndex("_PiTime"),
                                              VectorIndex("palvo_DeltaTime"),
                                              VectorIndex("palvo_ColorSpaceGrey"),
                                              VectorIndex("palvo_ColorSpaceDouble"),
                                              VectorIndex("palvo_ColorSpaceDielectricSpec"),
                                              VectorIndex("palvo_ColorSpaceLuminance")};
    return indices;
}

float ClampDelta(float d)
{
    // The lower bound also keeps the reciprocals finite: a delta of 0 becomes 0.005 with a
    // reciprocal of 200, and 0.5 becomes 0.2 with 5.
    return d < 0.005f ? 0.005f : (d > 0.2f ? 0.2f : d);
}

void Store(BuiltinShaderParamValues& values, int index, const Vector4f& v)
{
    // A name without a slot has index -1, and its value is dropped.
    if (index >= 0)
        values.GetVector(index) = v;
}
}

void SetBuiltinTimeAndColorSpaceValues(BuiltinShaderParamValues& values, float t, float deltaTime, float smoothDeltaTime, bool linear)
{
    InitBuiltinParamNames();
    const TimeVectorIndices& at = Indices();
    const float pi = 3.1415927f;
    // At t = 2 this holds 0.1, 2, 4 and 6.
    Store(values, at.time, Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t));
    Store(values, at.sinTime, Vector4f(std::sin(t * 0.125f), std::sin(t * 0.25f), std::sin(t * 0.5f), std::sin(t)));
    Store(values, at.cosTime, Vector4f(std::cos(t * 0.125f), std::cos(t * 0.25f), std::cos(t * 0.5f), std::cos(t)));
    // Each multiple of the time is wrapped on its own: at t = 4 the first component is about
    // 0.858.
    Store(values, at.piTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    const float d = ClampDelta(deltaTime);
    const float s = ClampDelta(smoothDeltaTime);
    Store(values, at.deltaTime, Vector4f(d, 1.0f / d, s, 1.0f / s));
    if (linear)
    {
        Store(values, at.grey, Vector4f(0.21404114f, 0.21404114f, 0.21404114f, 0.5f));
        Store(values, at.twice, Vector4f(4.594794f, 4.594794f, 4.594794f, 2.0f));
        const float c = 0.039999984f;
        // The last component is one minus the others in both branches.
        Store(values, at.dielectric, Vector4f(c, c, c, 1.0f - c));
        Store(values, at.luminance, Vector4f(0.03968192f, 0.4580218f, 0.006096540f, 1.0f));
    }
    else
    {
        Store(values, at.grey, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
        Store(values, at.twice, Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
        const float c = 0.2209163f;
        Store(values, at.dielectric, Vector4f(c, c, c, 1.0f - c));
        Store(values, at.luminance, Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    }
}

void SetBuiltinTimeAndColorSpaceParams(float time)
{
    if (!IsGfxDevice())
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    // Without a time manager both deltas stay 0 and are raised to 0.005 by the clamp, while a
    // negative time becomes 0.
    if (timeManager != nullptr)
    {
        if (time < 0.0f)
            time = static_cast<float>(timeManager->GetCurTime());
        deltaTime = timeManager->GetDeltaTime();
        smoothDeltaTime = timeManager->GetSmoothDeltaTime();
    }
    else if (time < 0.0f)
        time = 0.0f;
    SetBuiltinTimeAndColorSpaceValues(GetGfxDevice().GetBuiltinParamValues(), time, deltaTime, smoothDeltaTime, GetActiveColorSpace() == 1);
}
