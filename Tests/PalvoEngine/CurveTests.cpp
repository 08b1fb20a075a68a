// AnimationCurve and Keyframe through the runtime: a curve keeps a copy of its keys, a key stores
// no tangent mode, and the finaliser's protected region when the native cleanup raises.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/InternalCalls.h"

namespace curve_tests
{
using namespace kovra::vm::translated;
using ManagedCurves = EngineApiTest;

// The cleanup the engine registered, and a double in its place that raises while asked to: it is
// registered after the engine's calls at every start, so the wrapper's cell always holds it.
kovra::icalls::PalvoEngine_AnimationCurve_Cleanup_ftn s_EngineCleanup = nullptr;
std::atomic<bool> s_CleanupRaises{false};

void CleanupDouble(PalvoEngine_AnimationCurve* self)
{
    if (s_CleanupRaises.load())
        ScriptingRaiseArgumentException("cleanup refused");
    s_EngineCleanup(self);
}

void RegisterCleanupDouble()
{
    s_EngineCleanup =
        reinterpret_cast<kovra::icalls::PalvoEngine_AnimationCurve_Cleanup_ftn>(kovra::vm::InternalCalls::Resolve("PalvoEngine.AnimationCurve::Cleanup"));
    ScriptingAddInternalCall("PalvoEngine.AnimationCurve::Cleanup", PalvoEngine_AnimationCurve_Cleanup, &CleanupDouble);
}
EngineCallRegistrar s_CleanupDouble(&RegisterCleanupDouble);

PalvoEngine_Keyframe Key(float time, float value)
{
    PalvoEngine_Keyframe key;
    PalvoEngine_Keyframe__ctor_Single_Single(&key, time, value, nullptr);
    return key;
}

// Keys given at construction are copied: changing the array afterwards leaves the curve as it was.
// No keys and null keys both make an empty curve.
TEST_F(ManagedCurves, ACurveKeepsACopyOfItsKeys)
{
    KovraArray* keys = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Keyframe), 2);
    StoreValue<PalvoEngine_Keyframe>(keys, 0, Key(0.0f, 1.0f));
    StoreValue<PalvoEngine_Keyframe>(keys, 1, Key(2.0f, 3.0f));
    auto* curve = As<PalvoEngine_AnimationCurve>(NewObject(kovra::ids::kType_PalvoEngine_AnimationCurve));
    PalvoEngine_AnimationCurve__ctor_Keyframe__(curve, keys, nullptr);
    StoreValue<PalvoEngine_Keyframe>(keys, 1, Key(5.0f, 9.0f));
    const AnimationCurve* native = ScriptValueObjectGet<AnimationCurve>(reinterpret_cast<ScriptingObject*>(curve));
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(native->GetKeyCount(), 2);
    EXPECT_EQ(native->GetKey(1).time, 2.0f);
    EXPECT_EQ(native->GetKey(1).value, 3.0f);

    auto* empty = As<PalvoEngine_AnimationCurve>(NewObject(kovra::ids::kType_PalvoEngine_AnimationCurve));
    PalvoEngine_AnimationCurve__ctor_0(empty, nullptr);
    auto* nullKeys = As<PalvoEngine_AnimationCurve>(NewObject(kovra::ids::kType_PalvoEngine_AnimationCurve));
    PalvoEngine_AnimationCurve__ctor_Keyframe__(nullKeys, nullptr, nullptr);
    for (PalvoEngine_AnimationCurve* c : {empty, nullKeys})
    {
        const AnimationCurve* none = ScriptValueObjectGet<AnimationCurve>(reinterpret_cast<ScriptingObject*>(c));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->GetKeyCount(), 0);
    }
}

// The two-value key has flat tangents; every accessor reads and writes its own field; the tangent
// mode reads 0 whatever was set and touches no field.
TEST_F(ManagedCurves, KeysStoreFourFloatsAndNoTangentMode)
{
    PalvoEngine_Keyframe flat = Key(1.5f, -2.0f);
    EXPECT_EQ(PalvoEngine_Keyframe_get_inTangent(&flat, nullptr), 0.0f);
    EXPECT_EQ(PalvoEngine_Keyframe_get_outTangent(&flat, nullptr), 0.0f);

    PalvoEngine_Keyframe key;
    PalvoEngine_Keyframe__ctor_Single_Single_Single_Single(&key, 1.0f, 2.0f, 3.0f, 4.0f, nullptr);
    PalvoEngine_Keyframe_set_tangentMode(&key, 7, nullptr);
    EXPECT_EQ(PalvoEngine_Keyframe_get_tangentMode(&key, nullptr), 0);
    EXPECT_EQ(key.m_Time, 1.0f);
    EXPECT_EQ(key.m_Value, 2.0f);
    EXPECT_EQ(key.m_InTangent, 3.0f);
    EXPECT_EQ(key.m_OutTangent, 4.0f);

    PalvoEngine_Keyframe_set_time(&key, 10.0f, nullptr);
    PalvoEngine_Keyframe_set_value(&key, 20.0f, nullptr);
    PalvoEngine_Keyframe_set_inTangent(&key, 30.0f, nullptr);
    PalvoEngine_Keyframe_set_outTangent(&key, 40.0f, nullptr);
    EXPECT_EQ(PalvoEngine_Keyframe_get_time(&key, nullptr), 10.0f);
    EXPECT_EQ(PalvoEngine_Keyframe_get_value(&key, nullptr), 20.0f);
    EXPECT_EQ(PalvoEngine_Keyframe_get_inTangent(&key, nullptr), 30.0f);
    EXPECT_EQ(PalvoEngine_Keyframe_get_outTangent(&key, nullptr), 40.0f);
}

// A cleanup that raises does not end the finaliser there: the exception comes out of it after the
// base finaliser, unchanged. One that succeeds frees the record.
TEST_F(ManagedCurves, ARaisingCleanupIsRaisedAgainAfterTheBaseFinaliser)
{
    auto* curve = As<PalvoEngine_AnimationCurve>(NewObject(kovra::ids::kType_PalvoEngine_AnimationCurve));
    PalvoEngine_AnimationCurve__ctor_0(curve, nullptr);
    s_CleanupRaises = true;
    const Raised raised = RaisedBy([&] { PalvoEngine_AnimationCurve_Finalize(curve, nullptr); });
    s_CleanupRaises = false;
    EXPECT_EQ(raised.Text(), "ArgumentException: cleanup refused");
    ASSERT_NE(ScriptValueObjectGet<AnimationCurve>(reinterpret_cast<ScriptingObject*>(curve)), nullptr) << "the record was not freed";

    EXPECT_EQ(RaisedText([&] { PalvoEngine_AnimationCurve_Finalize(curve, nullptr); }), "");
    // Freed: the collector's own finaliser must find nothing left to free.
    curve->m_Ptr = 0;
}
}
