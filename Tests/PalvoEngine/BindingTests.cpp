// How translated code reaches the engine: one cell per call name, filled on the first call and
// kept; the short registered name binds a call declared with its parameters; a call with no
// registration raises and binds once registered; struct arguments travel as copies.
#include <gtest/gtest.h>

#include "KovraSet/InternalCalls.h"
#include "Tests/Common/FreshProcess.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
using Binding = EngineApiTest;

int g_FirstCalls = 0;
int g_SecondCalls = 0;

int32_t FirstAnswer(int32_t a, int32_t b)
{
    ++g_FirstCalls;
    return a * 100 + b;
}

int32_t SecondAnswer(int32_t, int32_t)
{
    ++g_SecondCalls;
    return -1;
}

int32_t First(int32_t a)
{
    ++g_FirstCalls;
    return a + 1;
}

int32_t Second(int32_t a)
{
    ++g_SecondCalls;
    return a + 2;
}

// Writes all over the copy it is given and answers with what it found there.
void Scribble(PalvoEngine_Vector3* v, PalvoEngine_Vector3* value)
{
    *value = *v;
    *v = {9.0f, 9.0f, 9.0f};
}

// Answers with a marker instead: a cell that looked this up again would show it.
void Marked(PalvoEngine_Vector3*, PalvoEngine_Vector3* value)
{
    *value = {-1.0f, -1.0f, -1.0f};
}

TEST_F(Binding, AFirstCallFixesTheFunctionForEveryMethodOfThatName)
{
    g_FirstCalls = g_SecondCalls = 0;
    kovra_add_internal_call("ScriptTests.BindingFixtures::Answer", reinterpret_cast<const void*>(&FirstAnswer));
    // The overload that fills b with 7 resolves the call first.
    EXPECT_EQ(ScriptTests_BindingFixtures_Answer_Int32(3, nullptr), 307);
    kovra_add_internal_call("ScriptTests.BindingFixtures::Answer", reinterpret_cast<const void*>(&SecondAnswer));
    // The full form shares the overload's cell: the new registration is never looked at.
    EXPECT_EQ(ScriptTests_BindingFixtures_Answer_Int32_Int32(4, 5, nullptr), 405);
    EXPECT_EQ(ScriptTests_BindingFixtures_Answer_Int32(1, nullptr), 107);
    EXPECT_EQ(g_FirstCalls, 3);
    EXPECT_EQ(g_SecondCalls, 0);

    kovra_add_internal_call("ScriptTests.BindingFixtures::Changing", reinterpret_cast<const void*>(&First));
    EXPECT_EQ(ScriptTests_BindingFixtures_Changing(10, nullptr), 11);
    kovra_add_internal_call("ScriptTests.BindingFixtures::Changing", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(ScriptTests_BindingFixtures_Changing(10, nullptr), 11);
}

TEST_F(Binding, TheShortNameBindsACallDeclaredWithItsParameters)
{
    // Declared with its parameter list; only the name before it is registered.
    bool declared = false;
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared = declared || std::string(*name) == "ScriptTests.BindingFixtures::Shortly(System.Int32)";
    EXPECT_TRUE(declared);
    kovra_add_internal_call("ScriptTests.BindingFixtures::Shortly", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(ScriptTests_BindingFixtures_Shortly(40, nullptr), 42);
}

// Registrations stay for the process's life and the wrapper keeps what it resolved: only a fresh
// process has the call unregistered.
TEST_F(Binding, AnUnregisteredCallRaisesEveryTimeUntilItIsRegistered)
{
    PALVO_EXPECT_IN_FRESH_PROCESS({
        g_FirstCalls = 0;
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const Raised raised = RaisedBy([] { ScriptTests_BindingFixtures_Missing(1, nullptr); });
            EXPECT_EQ(raised.className, "MissingMethodException") << attempt;
            EXPECT_NE(raised.message.find("ScriptTests.BindingFixtures::Missing"), std::string::npos) << raised.message;
        }
        EXPECT_EQ(g_FirstCalls, 0);
        // Nothing was kept from the failed lookups: the registration is found now.
        kovra_add_internal_call("ScriptTests.BindingFixtures::Missing", reinterpret_cast<const void*>(&First));
        EXPECT_EQ(ScriptTests_BindingFixtures_Missing(1, nullptr), 2);
        EXPECT_EQ(g_FirstCalls, 1);
    });
}

TEST_F(Binding, StructArgumentsTravelAsCopiesOfTheCallersValues)
{
    kovra_add_internal_call("ScriptTests.BindingFixtures::INTERNAL_CALL_Scribble", reinterpret_cast<const void*>(&Scribble));
    const PalvoEngine_Vector3 mine = {1.0f, 2.0f, 3.0f};
    PalvoEngine_Vector3 passed = mine;
    const PalvoEngine_Vector3 seen = ScriptTests_BindingFixtures_Scribble(passed, nullptr);
    EXPECT_EQ(seen.x, 1.0f);
    EXPECT_EQ(seen.z, 3.0f);
    EXPECT_EQ(passed.x, 1.0f);
    EXPECT_EQ(passed.y, 2.0f);
    EXPECT_EQ(passed.z, 3.0f);

    // The engine's own struct calls, through their public forms: the arguments stay as they were.
    PalvoEngine_Quaternion rotation = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    const PalvoEngine_Quaternion inverse = PalvoEngine_Quaternion_Inverse(rotation, nullptr);
    EXPECT_EQ(rotation.y, 0.70710678f);
    EXPECT_EQ(inverse.y, -0.70710678f);
    PalvoEngine_Vector3 position = {1, 2, 3}, scale = {1, 1, 1};
    PalvoEngine_Matrix4x4 m = PalvoEngine_Matrix4x4_TRS(position, rotation, scale, nullptr);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(m.m13, 2.0f);
    EXPECT_EQ(m.m33, 1.0f);
}

// The generated public twin and the extern it wraps are one name and one cell.
TEST_F(Binding, AStructFormTwinSharesTheCellOfItsExtern)
{
    kovra_add_internal_call("ScriptTests.BindingFixtures::INTERNAL_CALL_Scribble", reinterpret_cast<const void*>(&Scribble));
    EXPECT_EQ(ScriptTests_BindingFixtures_Scribble(PalvoEngine_Vector3{4.0f, 5.0f, 6.0f}, nullptr).y, 5.0f);
    kovra_add_internal_call("ScriptTests.BindingFixtures::INTERNAL_CALL_Scribble", reinterpret_cast<const void*>(&Marked));
    PalvoEngine_Vector3 v = {7.0f, 8.0f, 9.0f}, value = {};
    ScriptTests_BindingFixtures_INTERNAL_CALL_Scribble(&v, &value, nullptr);
    EXPECT_EQ(value.x, 7.0f);
    EXPECT_EQ(ScriptTests_BindingFixtures_Scribble(PalvoEngine_Vector3{1.0f, 2.0f, 3.0f}, nullptr).x, 1.0f);
}
}
