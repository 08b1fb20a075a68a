// Playables through the runtime and the director: a cycle asked for by a script is refused, a
// playable released while connected leaves no slot behind, bad indices, many inputs, and a
// script class's PrepareFrame found once and called by the preparation traversal.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace playable_script_tests
{
using namespace kovra::vm::translated;
using ManagedPlayable = PalvoEngine_Experimental_Director_Playable;

// Each managed playable reaches its native node through m_Ptr, and the helpers go through the
// script-facing calls so that both halves are exercised. Nothing here cleans up by itself: every
// test releases its playables and then calls DestroyReleasedPlayables.
class PlayableScripts : public EngineApiTest
{
protected:
    static ManagedPlayable* New()
    {
        // Allocation and construction are separate calls, so the constructor has to be run by hand
        // before the playable is used.
        auto* p = As<ManagedPlayable>(NewObject(kovra::ids::kType_PalvoEngine_Experimental_Director_Playable));
        PalvoEngine_Experimental_Director_Playable__ctor_0(p, nullptr);
        return p;
    }
    // With -1 for both indices, successive connections to one target take successive inputs: the
    // 10000th source connected to a root is found at input 9999.
    static bool Connect(ManagedPlayable* source, ManagedPlayable* target)
    {
        return PalvoEngine_Experimental_Director_Playable_ConnectInternal(source, target, -1, -1, nullptr);
    }
    static void Release(ManagedPlayable* p) { PalvoEngine_Experimental_Director_Playable_Dispose(p, nullptr); }
    // Yields null once the playable has been released and destroyed, because m_Ptr is then null.
    static Playable* Node(ManagedPlayable* p) { return reinterpret_cast<Playable*>(p->m_Ptr); }
};

TEST_F(PlayableScripts, ACycleIsRefusedAndTheTraversalEnds)
{
    ManagedPlayable* a = New();
    ManagedPlayable* b = New();
    ManagedPlayable* c = New();
    ASSERT_TRUE(Connect(a, b));
    ASSERT_TRUE(Connect(b, c));
    // Cleared so that the count below covers only the refused connection.
    LoggedLines().clear();
    EXPECT_FALSE(Connect(c, a)) << "a would feed itself through b and c";
    EXPECT_EQ(LoggedErrors().size(), 1u);
    // The refusal must come before a slot is added: a has no inputs, not an empty one.
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_get_inputCount(a, nullptr), 0);
    // The shortest possible cycle, a playable feeding itself.
    EXPECT_FALSE(Connect(a, a));
    PlayableFrameInfo info;
    GraphVisitor visitor = MakePreparationVisitor();
    // Starts at c, the end of the chain a to b to c. No value is checked: the test passes here by
    // returning, which a stored cycle would prevent.
    Traverse(visitor, info, Node(c), nullptr, nullptr, 0, 0, 1.0f);
    for (ManagedPlayable* p : {a, b, c})
        Release(p);
    DirectorManager::Get().DestroyReleasedPlayables();
}

TEST_F(PlayableScripts, AParentReleasedWhileConnectedFreesItsInputs)
{
    DirectorManager& director = DirectorManager::Get();
    ManagedPlayable* parent = New();
    ManagedPlayable* child = New();
    ASSERT_TRUE(Connect(child, parent));
    Release(parent);
    director.DestroyReleasedPlayables();
    // The child outlives its parent, so its output 0 must not still lead to the destroyed node.
    // The managed parent can still be passed around, but its m_Ptr is null.
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetOutput(child, 0, nullptr), nullptr);
    EXPECT_EQ(Node(parent), nullptr);
    // The released object is gone for the getters.
    LoggedLines().clear();
    EXPECT_TRUE(Connect(child, parent)) << "a released target is null: only the missing side is skipped";
    Release(child);
    director.DestroyReleasedPlayables();
}

TEST_F(PlayableScripts, IndicesOutsideTheInputsAndManyInputs)
{
    ManagedPlayable* root = New();
    std::vector<ManagedPlayable*> inputs;
    for (int i = 0; i < 10000; ++i)
    {
        inputs.push_back(New());
        ASSERT_TRUE(Connect(inputs.back(), root));
    }
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_get_inputCount(root, nullptr), 10000);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInput(root, 9999, nullptr), inputs.back());
    // Valid inputs are 0 to 9999, so these are one below, one past the end, and the largest int,
    // where adding one to the index would overflow.
    for (int32_t index : {-1, 10000, INT_MAX})
    {
        EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInput(root, index, nullptr), nullptr) << index;
        EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInputWeightInternal(root, index, nullptr), -1.0f) << index;
        // The setter returns true even for a bad index, so its result does not tell a caller
        // whether a weight was stored. The getter signals the same index with -1.0f.
        EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_SetInputWeightInternal(root, index, 0.5f, nullptr));
        // Cleared on each pass because the whole error list is compared: for -1 it must hold
        // exactly one message, ending in "(-1)".
        LoggedLines().clear();
        PalvoEngine_Experimental_Director_Playable_DisconnectInternal(root, index, nullptr);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Attempt to disconnect invalid input (" + std::to_string(index) + ")"});
        EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetOutput(root, index, nullptr), nullptr) << index;
    }
    // The root goes first, while all 10000 inputs are still connected to it.
    Release(root);
    for (ManagedPlayable* p : inputs)
        Release(p);
    DirectorManager::Get().DestroyReleasedPlayables();
}

// The sample's tick playable defines PrepareFrame only: its class is searched once, and the
// preparation traversal calls it with the frame.
TEST_F(PlayableScripts, AScriptPrepareFrameIsCalledByThePreparation)
{
    auto* tick = As<ScriptTests_TickPlayable>(NewObject(kovra::ids::kType_ScriptTests_TickPlayable));
    ScriptTests_TickPlayable__ctor(tick, nullptr);
    Playable* node = reinterpret_cast<Playable*>(tick->m_Ptr);
    ASSERT_NE(node, nullptr);
    // A class with callbacks gets an index of 1 or more, while a playable without any has -1, as
    // checked at the end.
    EXPECT_GE(node->GetCallbackIndex(), 1);
    // A node whose preparation calls into script must not be prepared on a worker thread.
    EXPECT_FALSE(node->CanPrepareOnWorker());
    const PlayableCallbacks* callbacks = DirectorManager::Get().GetCallbacks(node->GetCallbackIndex());
    ASSERT_NE(callbacks, nullptr);
    EXPECT_NE(callbacks->prepareFrame, nullptr);
    EXPECT_EQ(callbacks->processFrame, nullptr);
    PlayableFrameInfo info;
    info.updateId = 3;
    GraphVisitor prepare = MakePreparationVisitor();
    Traverse(prepare, info, node, nullptr, nullptr, 0, 0, 1.0f);
    // The same updateId is passed twice and ticks still reaches 2, so the traversal does not skip
    // a frame it has already seen.
    Traverse(prepare, info, node, nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(tick->ticks, 2);
    GraphVisitor evaluate = MakeEvaluationVisitor();
    Traverse(evaluate, info, node, nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(tick->ticks, 2) << "ProcessFrame is the base's, which does nothing";
    auto* second = As<ScriptTests_TickPlayable>(NewObject(kovra::ids::kType_ScriptTests_TickPlayable));
    ScriptTests_TickPlayable__ctor(second, nullptr);
    // Callbacks are kept per class, not per object: a second instance reuses the index found for
    // the first.
    EXPECT_EQ(reinterpret_cast<Playable*>(second->m_Ptr)->GetCallbackIndex(), node->GetCallbackIndex());
    // A plain playable has none of the four.
    ManagedPlayable* plain = New();
    EXPECT_EQ(Node(plain)->GetCallbackIndex(), -1);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (ManagedPlayable* p : {static_cast<ManagedPlayable*>(tick), static_cast<ManagedPlayable*>(second), plain})
        Release(p);
    DirectorManager::Get().DestroyReleasedPlayables();
}
}  // namespace playable_script_tests
