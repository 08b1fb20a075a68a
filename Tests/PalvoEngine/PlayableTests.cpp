// Playables through the runtime over the director's nodes: identity and the absent playable, argument
// checks with their messages, the internal calls' ranges and results, lists and arrays of inputs,
// release and destruction on the main thread; and the handles compared by their pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace playable_tests
{
using namespace kovra::vm::translated;
using ManagedPlayable = PalvoEngine_Experimental_Director_Playable;

// The helpers wrap the translated calls, whose trailing argument is passed as nullptr here. A test
// holds managed objects, and each one leads to its native node through m_Ptr. The nodes belong to
// a director shared by the whole process, so they outlive a test that doesn't release them; that
// is why the tests end with Release and why the count test measures against a baseline.
class Playables : public EngineApiTest
{
protected:
    // Allocation and construction are two steps. The tests rely on both having run before m_Ptr
    // and m_UniqueId are read.
    static ManagedPlayable* New()
    {
        auto* p = As<ManagedPlayable>(NewObject(kovra::ids::kType_PalvoEngine_Experimental_Director_Playable));
        PalvoEngine_Experimental_Director_Playable__ctor_0(p, nullptr);
        return p;
    }
    // The default ports of -1 append a new input to the target, so two calls on an empty target
    // fill inputs 0 and 1. Calls through here pass the index and validity checks; ConnectInternal
    // is called directly where those must be bypassed.
    static bool Connect(ManagedPlayable* source, ManagedPlayable* target, int32_t sourcePort = -1, int32_t targetPort = -1)
    {
        return PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable_Int32_Int32(source, target, sourcePort, targetPort, nullptr);
    }
    // Afterwards m_Ptr is 0, but the native node exists until the director's
    // DestroyReleasedPlayables runs.
    static void Release(ManagedPlayable* p) { PalvoEngine_Experimental_Director_Playable_Dispose(p, nullptr); }
    static int32_t Inputs(ManagedPlayable* p) { return PalvoEngine_Experimental_Director_Playable_get_inputCount(p, nullptr); }
    // Reads through the internal call rather than GetInputWeight, so an index out of range gives
    // -1 instead of raising.
    static float Weight(ManagedPlayable* p, int32_t i) { return PalvoEngine_Experimental_Director_Playable_GetInputWeightInternal(p, i, nullptr); }
    static bool Equal(ManagedPlayable* a, ManagedPlayable* b) { return PalvoEngine_Experimental_Director_Playable_op_Equality(a, b, nullptr); }
    // Take the node before releasing the playable: Release zeroes m_Ptr and leaves no way back
    // from the managed object.
    static Playable* Node(ManagedPlayable* p) { return reinterpret_cast<Playable*>(p->m_Ptr); }
};

// A new playable: no inputs, one unconnected output; inputs appended at -1 with weight 1.
TEST_F(Playables, ANewPlayableHasOneOutputAndInputsAreAppended)
{
    ManagedPlayable* root = New();
    EXPECT_EQ(Inputs(root), 0);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_get_outputCount(root, nullptr), 1);
    // An unconnected output still has its place in the array, as a null element, so the length
    // matches the output count.
    KovraArray* outputs = PalvoEngine_Experimental_Director_Playable_GetOutputs_0(root, nullptr);
    ASSERT_EQ(outputs->length, 1u);
    EXPECT_EQ(LoadElement<ManagedPlayable*>(outputs, 0), nullptr);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_get_state(root, nullptr), 1);

    ManagedPlayable* first = New();
    ManagedPlayable* second = New();
    // The order of the two calls decides the indices: first becomes input 0 and second input 1,
    // which the reads at index 1 below depend on.
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(first, root, nullptr));
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(second, root, nullptr));
    EXPECT_EQ(Inputs(root), 2);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInputWeight(root, 1, nullptr), 1.0f);
    // Compared by address: the node leads back to the very managed object that was connected, not
    // to a new wrapper for it.
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInput(root, 1, nullptr), second);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetOutput(first, 0, nullptr), root);
    for (ManagedPlayable* p : {root, first, second})
        Release(p);
}

// Weights outside [0, count) read -1 and are not written; a negative weight is ignored yet
// answered true. An empty slot and an index past the end read null.
TEST_F(Playables, InputRangesAndEmptySlots)
{
    ManagedPlayable* root = New();
    ManagedPlayable* first = New();
    ManagedPlayable* second = New();
    Connect(first, root);
    Connect(second, root);
    // With two inputs the valid indices are 0 and 1, so -1 and 2 are the nearest misses on either
    // side.
    for (int32_t index : {-1, 2})
        EXPECT_EQ(Weight(root, index), -1.0f) << index;
    // The weight stays at the 1 it got on connecting. The answer of true therefore doesn't tell a
    // caller that anything was written.
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_SetInputWeightInternal(root, 0, -0.5f, nullptr));
    EXPECT_EQ(Weight(root, 0), 1.0f);
    // Index 5 of two inputs is answered true as well, though no such slot exists.
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_SetInputWeightInternal(root, 5, 0.25f, nullptr));
    // The checked form with a valid index and weight does write. 0.25 is exact in a float, so it
    // can be compared for equality.
    PalvoEngine_Experimental_Director_Playable_SetInputWeight(root, 0, 0.25f, nullptr);
    EXPECT_EQ(Weight(root, 0), 0.25f);

    // Disconnecting empties the slot without removing it, so the indices of other inputs don't
    // shift and the slot keeps its weight.
    PalvoEngine_Experimental_Director_Playable_Disconnect(root, 1, nullptr);
    EXPECT_EQ(Inputs(root), 2) << "the slot stays";
    EXPECT_EQ(Weight(root, 1), 1.0f);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetOutput(second, 0, nullptr), nullptr) << "the former input forgets its output";
    // Index 1 is the emptied slot, while 2 and -1 lie outside the range; a null result doesn't
    // tell the two cases apart.
    for (int32_t index : {1, 2, -1})
        EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetInput(root, index, nullptr), nullptr) << index;
    // The array mirrors the slots by position: first at 0 and null at 1, rather than a shorter
    // array of the connected inputs.
    KovraArray* inputs = PalvoEngine_Experimental_Director_Playable_GetInputs_0(root, nullptr);
    ASSERT_EQ(inputs->length, 2u);
    EXPECT_EQ(LoadElement<ManagedPlayable*>(inputs, 0), first);
    EXPECT_EQ(LoadElement<ManagedPlayable*>(inputs, 1), nullptr);

    // Lines logged earlier are dropped, so the comparison sees what the next call alone logs.
    LoggedLines().clear();
    // Index 2 equals the input count. The internal call logs this as an error instead of raising
    // an exception.
    PalvoEngine_Experimental_Director_Playable_DisconnectInternal(root, 2, nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Attempt to disconnect invalid input (2)"}));
    // Two null playables are accepted by the internal call and answered true; the refusal of null
    // belongs to the checked Connect.
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_ConnectInternal(nullptr, nullptr, 0, 0, nullptr));
    // Unlike Disconnect, this removes the slots themselves: the count drops from 2 to 0. The input
    // that was still connected also loses its output.
    PalvoEngine_Experimental_Director_Playable_ClearInputs(root, nullptr);
    EXPECT_EQ(Inputs(root), 0);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetOutput(first, 0, nullptr), nullptr);
    for (ManagedPlayable* p : {root, first, second})
        Release(p);
}

// A second parent for a connected output: refused with the message, its new input entry stays.
TEST_F(Playables, AnOutputConnectsOnce)
{
    ManagedPlayable* child = New();
    ManagedPlayable* parent = New();
    ManagedPlayable* other = New();
    // A new playable has a single output, number 0, and this connection uses it up.
    EXPECT_TRUE(Connect(child, parent));
    LoggedLines().clear();
    EXPECT_FALSE(Connect(child, other));
    EXPECT_EQ(LoggedErrors(),
              (std::vector<std::string>{"Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"}));
    // A false result doesn't mean that the target is unchanged: other had no inputs before the
    // refused call and has one after it.
    EXPECT_EQ(Inputs(other), 1);
    LoggedLines().clear();
    // The child has output 0 alone, so port 3 doesn't exist. This gets its own message, different
    // from the one for an output already in use.
    EXPECT_FALSE(PalvoEngine_Experimental_Director_Playable_ConnectInternal(child, other, 3, 0, nullptr));
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"attempting to explicitely set an output connection to a non-existing port"}));
    for (ManagedPlayable* p : {child, parent, other})
        Release(p);
}

// Absent playables (released, or null) equal each other; a live one equals only itself. The id is
// the hash and stays after release; ids are consecutive.
TEST_F(Playables, ReleasedPlayablesAreAbsent)
{
    ManagedPlayable* a = New();
    ManagedPlayable* b = New();
    // Holds because nothing else draws an id between the two constructions; keep New and New next
    // to each other.
    EXPECT_EQ(b->m_UniqueId, a->m_UniqueId + 1);
    const int32_t first = PalvoEngine_Experimental_Director_Playable_GenerateUniqueId(nullptr);
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GenerateUniqueId(nullptr), first + 1);
    // A live playable differs from null, and from another live one even though both are freshly
    // made and alike.
    EXPECT_FALSE(Equal(a, nullptr));
    EXPECT_FALSE(Equal(a, b));
    EXPECT_TRUE(Equal(a, a));
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_op_Implicit(a, nullptr));
    // Kept from before the release, to show below that the hash is still the same number.
    const int32_t id = a->m_UniqueId;
    Release(a);
    Release(b);
    EXPECT_EQ(a->m_Ptr, 0);
    // These were unequal while alive. Now both pointers are 0, and equality goes by that, not by
    // the ids, which still differ by one.
    EXPECT_TRUE(Equal(a, b));
    EXPECT_TRUE(Equal(a, nullptr));
    EXPECT_TRUE(Equal(nullptr, nullptr));
    EXPECT_TRUE(PalvoEngine_Experimental_Director_Playable_Equals(a, reinterpret_cast<System_Object*>(b), nullptr));
    // The conversion to bool follows the pointer too: it was true before the release and is false
    // now.
    EXPECT_FALSE(PalvoEngine_Experimental_Director_Playable_op_Implicit(a, nullptr));
    EXPECT_EQ(PalvoEngine_Experimental_Director_Playable_GetHashCode(a, nullptr), id);
    // Members that need the node raise on a released playable, for reads and writes alike, whereas
    // equality, the hash and the conversion above work without one.
    EXPECT_EQ(RaisedText([&] { Inputs(a); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Experimental_Director_Playable_set_time(a, 1.0, nullptr); }), "NullReferenceException: GetRef");
    // Empty text means that nothing was raised, so a playable may be disposed twice.
    EXPECT_EQ(RaisedText([&] { Release(a); }), "") << "a second release finds nothing";
}

// Index checks: -1 only where any is accepted, the count itself names both numbers; an absent
// source or target is refused by name; ports -1, -1 check nothing beyond the source.
TEST_F(Playables, IndexAndValidityChecksRaiseWithTheirMessages)
{
    ManagedPlayable* root = New();
    ManagedPlayable* child = New();
    Connect(child, root);
    Connect(New(), root);
    // Two inputs are connected, so 2 is the first index past the end. The message names both the
    // index and the count.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Experimental_Director_Playable_SetInputWeight(root, 2, 0.5f, nullptr); }),
              "IndexOutOfRangeException: Index 2 is out of bounds, the playable has 2 inputs");
    // The same index read through GetInputWeightInternal gives -1 as a weight; the checked form
    // raises instead.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Experimental_Director_Playable_GetInputWeight(root, -1, nullptr); }),
              "IndexOutOfRangeException: Index must be non-negative");
    // For a port -1 means any, so -2 is the first value that is refused as negative.
    EXPECT_EQ(RaisedText([&] { Connect(child, root, -2, -1); }), "IndexOutOfRangeException: Index must be non-negative");
    // The object itself isn't null here, but its m_Ptr is 0; the check treats that like a null
    // source and says so in its text.
    ManagedPlayable* gone = New();
    Release(gone);
    EXPECT_EQ(RaisedText([&] { Connect(gone, root); }), "NullReferenceException: Playable is invalid: source is null or has been released");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Experimental_Director_Playable_Disconnect(nullptr, 0, nullptr); }),
              "NullReferenceException: Playable is invalid: target is null or has been released");
    // The class of the exception is compared and its text left open.
    EXPECT_EQ(RaisedBy([&] { Connect(child, nullptr); }).className, "NullReferenceException");
    ManagedPlayable* leaf = New();
    EXPECT_TRUE(Connect(leaf, New(), -1, -1));
    Release(leaf);
    Release(child);
    Release(root);
}

// Lists: null is refused before the receiver is looked at; a list long enough keeps its items array
// and takes the count; a shorter one gets an array of exactly the count.
TEST_F(Playables, InputListsAreFilledByTheListRule)
{
    ManagedPlayable* root = New();
    Connect(New(), root);
    Connect(New(), root);
    // Receiver and list are both null. An ArgumentException rather than a NullReferenceException
    // shows which of the two is examined first.
    EXPECT_EQ(RaisedText([] { PalvoEngine_Experimental_Director_Playable_GetInputsInternal(nullptr, nullptr, nullptr); }),
              "ArgumentException: The results list cannot be null");
    using List = System_Collections_Generic_List_1_System_Object;
    // The object is created with the type List<Playable> but constructed and read through the
    // List<Object> code: lists of reference types share one body, hence the casts around these
    // calls.
    auto* list = As<List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Experimental_Director_Playable));
    System_Collections_Generic_List_1_System_Object__ctor_Int32(list, 5, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor_Int32));
    // Remembered to show that no new array is made: the two inputs fit into a capacity of 5.
    KovraArray* items = list->_items;
    PalvoEngine_Experimental_Director_Playable_GetInputs_List_1_PalvoEngine_Experimental_Director_Playable_(
        root, reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Experimental_Director_Playable*>(list), nullptr);
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 2);
    // A capacity of 1 is just enough for the single output and too small for the two inputs, so
    // one list covers both branches.
    auto* shorter = As<List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Experimental_Director_Playable));
    System_Collections_Generic_List_1_System_Object__ctor_Int32(shorter, 1, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor_Int32));
    const int32_t version = shorter->_version;
    PalvoEngine_Experimental_Director_Playable_GetOutputsInternal(root, reinterpret_cast<System_Object*>(shorter), nullptr);
    EXPECT_EQ(shorter->_size, 1);
    EXPECT_EQ(shorter->_items->length, 1u);
    // Filling counts as one change to the list, however many elements are taken.
    EXPECT_EQ(shorter->_version, version + 1);
    // Two inputs don't fit into the one-element array, so it is replaced by one of length 2.
    PalvoEngine_Experimental_Director_Playable_GetInputsInternal(root, reinterpret_cast<System_Object*>(shorter), nullptr);
    EXPECT_EQ(shorter->_items->length, 2u);
    Release(root);
}

// A release only queues the node: it is destroyed, its parent's slot emptied, at the director's
// next step on the main thread.
TEST_F(Playables, ReleasedNodesAreDestroyedAtTheNextStep)
{
    DirectorManager& director = DirectorManager::Get();
    // Flushes nodes queued by earlier tests; otherwise they would be destroyed by the step below
    // and upset the counts.
    director.DestroyReleasedPlayables();
    // Other nodes may still be alive, so every count below is relative to this one.
    const size_t live = director.GetLivePlayableCount();
    ManagedPlayable* root = New();
    ManagedPlayable* child = New();
    Connect(child, root);
    // The slot is read on the native side, which shows whether the parent still points at the
    // child's node.
    Playable* rootNode = Node(root);
    Release(child);
    // Releasing the child changes neither the live count nor the parent's slot; until the step
    // runs, the parent still holds a node that exists.
    EXPECT_EQ(director.GetLivePlayableCount(), live + 2);
    EXPECT_NE(rootNode->GetInputs()[0].playable, nullptr);
    director.DestroyReleasedPlayables();
    EXPECT_EQ(director.GetLivePlayableCount(), live + 1);
    // The slot must be emptied along with the node's destruction, or the parent would keep a
    // dangling pointer. As with Disconnect, the slot itself remains and the count is still 1.
    EXPECT_EQ(rootNode->GetInputs()[0].playable, nullptr);
    EXPECT_EQ(Inputs(root), 1);
    Release(root);
    director.DestroyReleasedPlayables();
    EXPECT_EQ(director.GetLivePlayableCount(), live);
}

// Both null, or one null and the other without pointer, or the same pointer.
TEST_F(Playables, HandlesCompareByTheirPointer)
{
    // Each call makes a distinct managed object, so equality can't come from comparing addresses
    // of the objects. The pointers are plain numbers for comparison and name no real native
    // object.
    auto newHandle = [](intptr_t pointer) {
        auto* handle = As<PalvoEngine_NativeHandleReference>(NewObject(kovra::ids::kType_PalvoEngine_NativeHandleReference));
        handle->m_Ptr = pointer;
        return handle;
    };
    PalvoEngine_NativeHandleReference* empty = newHandle(0);
    PalvoEngine_NativeHandleReference* a = newHandle(0x10);
    PalvoEngine_NativeHandleReference* alsoA = newHandle(0x10);
    auto equal = [](PalvoEngine_NativeHandleReference* x, PalvoEngine_NativeHandleReference* y) {
        return PalvoEngine_NativeHandleReference_op_Equality(x, y, nullptr);
    };
    EXPECT_TRUE(equal(nullptr, nullptr));
    // A handle whose pointer is 0 counts as null, just as a released playable does.
    EXPECT_TRUE(equal(empty, nullptr));
    EXPECT_FALSE(equal(nullptr, a));
    EXPECT_TRUE(equal(a, alsoA));
    EXPECT_FALSE(equal(a, empty));
    EXPECT_TRUE(PalvoEngine_NativeHandleReference_Equals(a, reinterpret_cast<System_Object*>(alsoA), nullptr));
    // An object of another type is simply unequal; the call answers false rather than raising on
    // the cast.
    EXPECT_FALSE(PalvoEngine_NativeHandleReference_Equals(a, reinterpret_cast<System_Object*>(Str("x")), nullptr));
    // The hash is the pointer's value, so a and alsoA, being equal, share it.
    EXPECT_EQ(PalvoEngine_NativeHandleReference_GetHashCode(a, nullptr), 0x10);
}
}
