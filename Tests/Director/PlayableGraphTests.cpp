// The playable graph: nodes and their pooled connection records, the connection rules and their
// messages, refused cycles, time and play state going down, the traversal's visits and topology
// hash, and the script callbacks found once per class.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Tests/Director/DirectorTestSupport.h"

namespace director_tests
{
class PlayableGraph : public DirectorTest
{
};

TEST_F(PlayableGraph, ANewPlayableHasNoInputsAndOneOpenOutput)
{
    Owned p(New());
    EXPECT_EQ(p->GetInputCount(), 0);
    ASSERT_EQ(p->GetOutputCount(), 1);
    EXPECT_EQ(p->GetOutputs()[0].playable, nullptr);
    EXPECT_EQ(p->GetOutputs()[0].zero, 0);
    // Play state 1 is playing, and a callback index of -1 means that there is no script class with
    // callbacks behind it.
    EXPECT_EQ(p->GetPlayState(), 1);
    EXPECT_EQ(p->GetCallbackIndex(), -1);
    EXPECT_TRUE(p->CanPrepareOnWorker());
    EXPECT_EQ(p->GetNode().sizeClass, 0);
}

TEST_F(PlayableGraph, TheFourthAppendMovesToAClassOneNodeKeepingEverything)
{
    Owned parent(New()), root(New());
    Owned inputs[4] = {Owned(New()), Owned(New()), Owned(New()), Owned(New())};
    // The last two arguments are the output port and the input slot; -1 means port 0 for the first
    // and a newly appended slot for the second.
    ASSERT_TRUE(Playable::Connect(root.get(), parent.get(), -1, -1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Playable::Connect(inputs[i].get(), root.get(), -1, -1));
    EXPECT_EQ(root->GetNode().sizeClass, 0);
    // A class 0 node holds three inputs; the fourth needs a bigger node, so the records move and
    // what GetInputs returned earlier must be fetched again after an append.
    ASSERT_TRUE(Playable::Connect(inputs[3].get(), root.get(), -1, -1));
    EXPECT_EQ(root->GetNode().sizeClass, 1);
    ASSERT_EQ(root->GetInputCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(root->GetInputs()[static_cast<size_t>(i)].playable, inputs[i].get());
        EXPECT_EQ(root->GetInputs()[static_cast<size_t>(i)].weight, 1.0f);
    }
    ASSERT_EQ(root->GetOutputCount(), 1);
    EXPECT_EQ(root->GetOutputs()[0].playable, parent.get());
}

TEST_F(PlayableGraph, InputIndicesOutsideTheInputsAreRefused)
{
    Owned p(New()), q(New());
    // With no inputs even slot 0 does not exist; -1 is what creates one, and other negatives are
    // not taken as an append.
    EXPECT_FALSE(p->SetInputConnection(q.get(), 0));
    EXPECT_FALSE(p->SetInputConnection(q.get(), -2));
    EXPECT_FALSE(p->SetInputConnection(q.get(), INT_MIN));
    EXPECT_EQ(p->GetInputCount(), 0);
    ASSERT_TRUE(p->SetInputConnection(q.get(), -1));
    // 1 is one past the single slot, so it must not act as an append; passing null would show up
    // below if the existing entry were overwritten by mistake.
    for (int32_t index : {1, INT_MAX})
        EXPECT_FALSE(p->SetInputConnection(nullptr, index)) << index;
    EXPECT_EQ(p->GetInputs()[0].playable, q.get());
    // Output ports: -1 means 0, anything else but 0 is no port.
    for (int32_t port : {-2, 1, INT_MAX})
    {
        LoggedLines().clear();
        EXPECT_FALSE(q->SetOutputConnection(p.get(), port));
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"attempting to explicitely set an output connection to a non-existing port"});
    }
    Playable::Disconnect(p.get(), 0);  // q never took p as its output
}

TEST_F(PlayableGraph, ASecondParentIsRefusedButKeepsItsNewInput)
{
    Owned child(New()), first(New()), second(New());
    ASSERT_TRUE(Playable::Connect(child.get(), first.get(), -1, -1));
    LoggedLines().clear();
    // The input side is written before the output side is refused, and it is not undone. So second
    // holds child while child still names first, and code that removes child has to look beyond
    // its output.
    EXPECT_FALSE(Playable::Connect(child.get(), second.get(), -1, -1));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"});
    ASSERT_EQ(second->GetInputCount(), 1);
    EXPECT_EQ(second->GetInputs()[0].playable, child.get());
    EXPECT_EQ(child->GetOutputs()[0].playable, first.get());
}

TEST_F(PlayableGraph, AnOutputFeedingAPlayerCanBeConnectedToAParent)
{
    Owned root(New()), parent(New());
    ASSERT_TRUE(Playable::Connect(root.get(), kPlayerMarker, -1, -1));
    EXPECT_EQ(root->GetOutputs()[0].playable, kPlayerMarker);
    // The marker is not a playable, so it may be overwritten without a Disconnect, unlike a real
    // parent.
    EXPECT_TRUE(Playable::Connect(root.get(), parent.get(), -1, -1));
    EXPECT_EQ(root->GetOutputs()[0].playable, parent.get());
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(PlayableGraph, DisconnectKeepsTheSlotAndItsWeight)
{
    Owned root(New()), a(New()), b(New());
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(b.get(), root.get(), -1, -1));
    Playable::SetInputWeight(root.get(), 1, 0.25f);
    LoggedLines().clear();
    Playable::Disconnect(root.get(), 5);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Attempt to disconnect invalid input (5)"});
    // Here -1 has no special meaning: with two inputs it is as invalid as 2.
    for (int32_t index : {-1, 2, INT_MAX})
    {
        LoggedLines().clear();
        Playable::Disconnect(root.get(), index);
        EXPECT_EQ(LoggedErrors().size(), 1u) << index;
    }
    // Both ends are cleared, the input slot of root and the output of b, while the slot count
    // stays 2 and slot 0 is untouched.
    Playable::Disconnect(root.get(), 1);
    ASSERT_EQ(root->GetInputCount(), 2);
    EXPECT_EQ(root->GetInputs()[1].playable, nullptr);
    EXPECT_EQ(root->GetInputs()[1].weight, 0.25f);
    EXPECT_EQ(b->GetOutputs()[0].playable, nullptr);
    EXPECT_EQ(root->GetInputs()[0].playable, a.get());
    Playable::Disconnect(nullptr, 0);  // nothing to do
}

TEST_F(PlayableGraph, WeightsAreStoredOnlyInRangeAndNotNegative)
{
    Owned root(New()), a(New());
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, -1));
    // A refused weight leaves the former value, here the default 1 that Connect gave.
    Playable::SetInputWeight(root.get(), 0, -0.5f);
    EXPECT_EQ(Playable::GetInputWeight(root.get(), 0), 1.0f);
    Playable::SetInputWeight(root.get(), 0, 0.0f);
    EXPECT_EQ(Playable::GetInputWeight(root.get(), 0), 0.0f);
    Playable::SetInputWeight(root.get(), 0, 2.5f);  // never normalised
    EXPECT_EQ(Playable::GetInputWeight(root.get(), 0), 2.5f);
    for (int32_t index : {-1, 1, INT_MAX})
    {
        Playable::SetInputWeight(root.get(), index, 0.5f);
        // -1 stands for no such input. It cannot be mistaken for a weight, as negative ones are
        // not stored.
        EXPECT_EQ(Playable::GetInputWeight(root.get(), index), -1.0f) << index;
    }
}

TEST_F(PlayableGraph, ClearInputsLeavesAnEmptyNodeAndKeepsTheOutput)
{
    Owned parent(New()), root(New());
    Owned inputs[5] = {Owned(New()), Owned(New()), Owned(New()), Owned(New()), Owned(New())};
    ASSERT_TRUE(Playable::Connect(root.get(), parent.get(), -1, -1));
    for (Owned& input : inputs)
        ASSERT_TRUE(Playable::Connect(input.get(), root.get(), -1, -1));
    EXPECT_EQ(root->GetNode().sizeClass, 1);
    // Five inputs had moved root to class 1. Clearing puts it back on a class 0 node, so the
    // output to parent has to be carried over, and the output of each former input is opened
    // again.
    Playable::ClearInputs(root.get());
    EXPECT_EQ(root->GetInputCount(), 0);
    EXPECT_EQ(root->GetNode().sizeClass, 0);
    ASSERT_EQ(root->GetOutputCount(), 1);
    EXPECT_EQ(root->GetOutputs()[0].playable, parent.get());
    for (Owned& input : inputs)
        EXPECT_EQ(input->GetOutputs()[0].playable, nullptr);
}

// A playable fed by its own descendant would never end a traversal.
TEST_F(PlayableGraph, AConnectionClosingACycleIsRefusedAndChangesNothing)
{
    Owned a(New()), b(New()), c(New());
    ASSERT_TRUE(Playable::Connect(a.get(), b.get(), -1, -1));  // a feeds b
    ASSERT_TRUE(Playable::Connect(b.get(), c.get(), -1, -1));  // b feeds c
    // Takes b off c so that b's output is free; otherwise the connection below could be refused
    // for that reason and not for the cycle.
    Playable::Disconnect(c.get(), 0);
    LoggedLines().clear();
    // a already feeds b, so b as an input of a would close the loop a, b, a. It is refused before
    // either end is written, unlike a second parent, where half of the connection remains.
    EXPECT_FALSE(Playable::Connect(b.get(), a.get(), -1, -1));  // b would feed a
    EXPECT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(a->GetInputCount(), 0);
    EXPECT_EQ(b->GetOutputs()[0].playable, nullptr);
    LoggedLines().clear();
    EXPECT_FALSE(Playable::Connect(a.get(), a.get(), -1, -1));
    EXPECT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(a->GetInputCount(), 0);
    // Into an existing slot as well.
    Owned d(New());
    // Together with the Disconnect this leaves a with an empty slot 0, so the next attempt names
    // an existing slot instead of appending.
    ASSERT_TRUE(Playable::Connect(d.get(), a.get(), -1, -1));
    Playable::Disconnect(a.get(), 0);
    EXPECT_FALSE(Playable::Connect(b.get(), a.get(), -1, 0));
    EXPECT_EQ(a->GetInputs()[0].playable, nullptr);
    // Still a tree: the traversal ends.
    GraphVisitor visitor = MakePreparationVisitor();
    PlayableFrameInfo info;
    Traverse(visitor, info, b.get(), nullptr, nullptr, 0, 0, 1.0f);
}

TEST_F(PlayableGraph, TenThousandInputsGrowPastTheLargestClass)
{
    // Declared before the inputs, so it is destroyed after them and they leave a root that still
    // exists.
    Owned root(New());
    std::vector<Owned> inputs;
    for (int i = 0; i < 10000; ++i)
    {
        inputs.emplace_back(New());
        ASSERT_TRUE(Playable::Connect(inputs.back().get(), root.get(), -1, -1));
    }
    // Class 4 is the last one, and its lists simply go on growing, so the size classes do not
    // limit the number of inputs.
    EXPECT_EQ(root->GetNode().sizeClass, 4);
    ASSERT_EQ(root->GetInputCount(), 10000);
    EXPECT_EQ(root->GetInputs()[9999].playable, inputs[9999].get());
    EXPECT_EQ(root->GetInputs()[0].playable, inputs[0].get());
    Playable::Disconnect(root.get(), 9999);
    EXPECT_EQ(inputs[9999]->GetOutputs()[0].playable, nullptr);
    GraphVisitor visitor = MakeEvaluationVisitor();
    PlayableFrameInfo info;
    Traverse(visitor, info, root.get(), nullptr, nullptr, 0, 0, 1.0f);
}

TEST_F(PlayableGraph, ThePoolRefillsEmptiedClassesOnceDirty)
{
    DirectorManager::Get();  // the pool comes with the director
    // The in-use count is compared with this start value and not with 0, so nodes taken elsewhere
    // do not matter.
    const int32_t inUse = PlayableNodePool::GetInUseCount(2);
    // Taken until one had to be made: the free list is then empty and the pool dirty.
    std::vector<PlayableNode*> taken;
    const int32_t before = PlayableNodePool::GetAllocatedCount(2);
    while (PlayableNodePool::GetAllocatedCount(2) == before)
        taken.push_back(PlayableNodePool::Get(2));
    EXPECT_EQ(taken.back()->sizeClass, 2);
    EXPECT_GE(taken.back()->inputs.capacity(), 16u);
    EXPECT_EQ(PlayableNodePool::GetInUseCount(2), inUse + static_cast<int32_t>(taken.size()));
    const int32_t allocated = PlayableNodePool::GetAllocatedCount(2);
    ASSERT_TRUE(PlayableNodePool::IsDirty());
    PlayableNodePool::Refill();
    EXPECT_FALSE(PlayableNodePool::IsDirty());
    // The refill makes as many nodes as are already allocated: 10 would become 20.
    EXPECT_EQ(PlayableNodePool::GetAllocatedCount(2), 2 * allocated) << "ratio 1.0";
    // No more nodes were taken than had been allocated, so the refilled ones cover the same number
    // again without a new one being made.
    const size_t count = taken.size();
    for (size_t i = 0; i < count; ++i)
        taken.push_back(PlayableNodePool::Get(2));
    EXPECT_EQ(PlayableNodePool::GetAllocatedCount(2), 2 * allocated) << "the refilled nodes are taken first";
    for (PlayableNode* n : taken)
        PlayableNodePool::Put(n);
    EXPECT_EQ(PlayableNodePool::GetInUseCount(2), inUse);
    // No node had to be made since the last refill, so the pool is not dirty and the call adds
    // nothing.
    PlayableNodePool::Refill();
    EXPECT_EQ(PlayableNodePool::GetAllocatedCount(2), 2 * allocated) << "nothing to do while clean";
}

TEST_F(PlayableGraph, TimeAndPlayStateGoDownToEveryInput)
{
    Owned root(New()), a(New()), b(New()), leaf(New());
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(b.get(), root.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(leaf.get(), b.get(), -1, -1));
    Playable::Disconnect(root.get(), 0);
    root->SetPlayState(0);
    EXPECT_EQ(root->GetPlayState(), 0);
    EXPECT_EQ(b->GetPlayState(), 0);
    EXPECT_EQ(leaf->GetPlayState(), 0);
    EXPECT_EQ(a->GetPlayState(), 1) << "an emptied slot reaches nothing";
    // No callback receives the time here and the playable does not keep it, so GetTime still says
    // 0.
    root->SetTime(2.0);
    EXPECT_EQ(root->GetTime(), 0.0);
}

// A playing input of weight 0 is walked by the preparation (its own input slot counts in the
// hash) without its callback; the evaluation does not walk it at all.
TEST_F(PlayableGraph, APlayingInputOfWeightZeroIsVisitedOnlyByThePreparation)
{
    Owned root(Recording("root")), child(Recording("child")), grandchild(Recording("grandchild"));
    ASSERT_TRUE(Playable::Connect(child.get(), root.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(grandchild.get(), child.get(), -1, -1));
    Playable::SetInputWeight(root.get(), 0, 0.0f);
    PlayableFrameInfo info;

    GraphVisitor prepare = MakePreparationVisitor();
    Traverse(prepare, info, root.get(), nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"root.PrepareFrame 0"}));
    // The expected hash is built by hand: child in slot 0 of root, XORed with grandchild in slot 0
    // of child. The grandchild's share shows that the preparation went below the input of weight
    // 0.
    const uint64_t rootSlot = SlotHash(child.get(), 0);
    const uint64_t childSlot = SlotHash(grandchild.get(), 0);
    EXPECT_EQ(prepare.topologyHash, rootSlot ^ childSlot);
    EXPECT_EQ(prepare.threadSafe, 0) << "the child was reached and cannot prepare on a worker";

    Calls().clear();
    GraphVisitor evaluate = MakeEvaluationVisitor();
    Traverse(evaluate, info, root.get(), nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"root.ProcessFrame 0"}));
    // The evaluation counts the slot it looks at but not what lies beyond it, so the hash holds
    // just the root's share.
    EXPECT_EQ(evaluate.topologyHash, rootSlot);

    // Paused and weighted 0: neither pass goes in.
    child->SetPlayState(0);
    Calls().clear();
    // A fresh visitor is needed for another pass, since the hash gathers in it.
    prepare = MakePreparationVisitor();
    Traverse(prepare, info, root.get(), nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(prepare.topologyHash, rootSlot);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"root.PrepareFrame 0"}));
}

TEST_F(PlayableGraph, SwappingSlotsChangesTheHashAndWeightsDoNot)
{
    Owned root(New()), a(New()), b(New());
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(b.get(), root.get(), -1, -1));
    PlayableFrameInfo info;
    auto hash = [&] {
        GraphVisitor visitor = MakePreparationVisitor();
        Traverse(visitor, info, root.get(), nullptr, nullptr, 0, 0, 1.0f);
        return visitor.topologyHash;
    };
    const uint64_t before = hash();
    EXPECT_EQ(before, SlotHash(a.get(), 0) ^ SlotHash(b.get(), 1));
    Playable::SetInputWeight(root.get(), 0, 0.3f);
    Playable::SetInputWeight(root.get(), 1, 0.0f);
    // Neither 0.3 nor 0 changes the result: the hash describes which playable sits in which slot,
    // not how strongly it counts.
    EXPECT_EQ(hash(), before);
    Playable::Disconnect(root.get(), 0);
    Playable::Disconnect(root.get(), 1);
    ASSERT_TRUE(Playable::Connect(b.get(), root.get(), -1, 0));
    ASSERT_TRUE(Playable::Connect(a.get(), root.get(), -1, 1));
    // XOR alone ignores order, so exchanging a and b would give the same value; the rotation by
    // slot makes the two layouts differ.
    EXPECT_NE(hash(), before);
    EXPECT_EQ(hash(), SlotHash(b.get(), 0) ^ SlotHash(a.get(), 1));
}

// The script host's side is a table of fakes: classes are tokens and methods are names.
TEST_F(PlayableGraph, CallbacksAreFoundOncePerClassAndCalledWithTheFrame)
{
    FakeClass base{nullptr, false, {"ProcessFrame"}};
    // This class has no ProcessFrame of its own, so the lookup has to go on to base for it, and
    // the methods end up in one entry.
    FakeClass withPrepare{&base, false, {"PrepareFrame", "OnSetTime"}};
    FakeClass none{nullptr, false, {}};
    FakeObject o1{&withPrepare, "one"}, o2{&withPrepare, "two"}, plain{&none, "plain"};

    Owned p1(Script(&o1)), p2(Script(&o2)), p3(Script(&plain));
    // One entry serves a class, so both objects get index 1, the first one given out; -1 marks a
    // class without callbacks.
    EXPECT_EQ(p1->GetCallbackIndex(), 1);
    EXPECT_EQ(p2->GetCallbackIndex(), 1);
    EXPECT_EQ(p3->GetCallbackIndex(), -1);
    // Having callbacks keeps p1 off the workers. p3 has a script object too, but with nothing to
    // call it may still prepare there.
    EXPECT_FALSE(p1->CanPrepareOnWorker());
    EXPECT_TRUE(p3->CanPrepareOnWorker());
    const size_t searches = FakeScripting().searches;
    Owned p4(Script(&plain));
    EXPECT_EQ(p4->GetCallbackIndex(), -1);
    EXPECT_EQ(FakeScripting().searches, searches) << "a class without callbacks is searched once";
    const PlayableCallbacks* callbacks = DirectorManager::Get().GetCallbacks(1);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_NE(callbacks->processFrame, nullptr) << "found in the base class";
    EXPECT_EQ(callbacks->onSetPlayState, nullptr);

    // OnSetTime on a class with PrepareFrame still reaches every input.
    ASSERT_TRUE(Playable::Connect(p2.get(), p1.get(), -1, -1));
    ASSERT_TRUE(Playable::Connect(p3.get(), p1.get(), -1, -1));
    p1->SetTime(1.5);
    // The class has no OnSetPlayState, so pausing goes through the graph without adding to the
    // log.
    p1->SetPlayState(0);
    PlayableFrameInfo info;
    info.updateId = 7;
    info.time = 0.5;
    info.lastTime = 0.25;
    info.timeScale = 2.0f;
    p1->SetPlayState(1);
    GraphVisitor prepare = MakePreparationVisitor();
    Traverse(prepare, info, p1.get(), nullptr, nullptr, 0, 0, 1.0f);
    GraphVisitor evaluate = MakeEvaluationVisitor();
    Traverse(evaluate, info, p1.get(), nullptr, nullptr, 0, 0, 1.0f);
    // Six calls from three objects: plain is in the graph but has no methods, so it does not
    // appear. The passes reach one before two, the parent before its input.
    EXPECT_EQ(FakeScripting().calls, (std::vector<std::string>{"one.OnSetTime 1.5", "two.OnSetTime 1.5", "one.PrepareFrame 7 0.5 0.25 2",
                                                               "two.PrepareFrame 7 0.5 0.25 2", "one.ProcessFrame 7 0.5 0.25 2",
                                                               "two.ProcessFrame 7 0.5 0.25 2"}));
}
}  // namespace director_tests
