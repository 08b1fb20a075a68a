// Hand-written translated code of playables (identity, argument checks, lifetime) and of the
// handles compared by their native pointer. The graph itself is the director's, through internal
// calls.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace palvo_playables
{
using Playable = PalvoEngine_Experimental_Director_Playable;

System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

// The number's ToString takes its receiver by address; the address of this by-value parameter
// stays valid for the whole call.
System_String* NumberText(int32_t value)
{
    return System_Int32_ToString(&value, MethodOf(kovra::ids::kMethod_System_Int32_ToString));
}

// Comparing with null gives the right answer because null counts as absent: a null or released
// playable matches it and yields true, while a live one yields false without its id being fetched.
bool Absent(Playable* p)
{
    return PalvoEngine_Experimental_Director_Playable_CompareIntPtr(p, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CompareIntPtr));
}

// Never returns, and the bounds check relies on that: its code after a negative index assumes the
// index is 0 or more.
[[noreturn]] void RaiseIndex(System_String* message)
{
    auto* e = As<System_IndexOutOfRangeException>(NewObject(kovra::ids::kType_System_IndexOutOfRangeException));
    System_IndexOutOfRangeException__ctor_String(e, message, MethodOf(kovra::ids::kMethod_System_IndexOutOfRangeException__ctor_String));
    Raise(e);
}

// The pointer is cleared only after the engine call, which needs the playable still attached to
// its node. From then on the object counts as absent. If the engine call raises, the clearing is
// skipped and the pointer stays set.
void Release(Playable* p)
{
    PalvoEngine_Experimental_Director_Playable_ReleaseEnginePlayable(p, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_ReleaseEnginePlayable));
    p->m_Ptr = 0;
}

// Works on a list of any reference type through the shared list-of-objects code. A null list
// raises here, before the engine is asked to fill it.
void ClearList(System_Collections_Generic_List_1_System_Object* list)
{
    System_Collections_Generic_List_1_System_Object_Clear(NullCheck(list), MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
}
}

using namespace palvo_playables;

// ---- NativeHandleReference -----------------------------------------------------------------------
void PalvoEngine_NativeHandleReference__ctor(PalvoEngine_NativeHandleReference*, const KovraMethodInfo*)
{
}

// Equality is about the native pointer, not the managed object: two wrappers around one pointer
// are equal, and a null reference equals a wrapper whose pointer is 0. With x null, y holding 0
// gives true and y holding 16 gives false.
bool PalvoEngine_NativeHandleReference_op_Equality(PalvoEngine_NativeHandleReference* x, PalvoEngine_NativeHandleReference* y, const KovraMethodInfo*)
{
    // The null cases must come first, since the last line reads through both references.
    if (!x && !y) return true;
    if (!x) return y->m_Ptr == 0;
    if (!y) return x->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool PalvoEngine_NativeHandleReference_op_Inequality(PalvoEngine_NativeHandleReference* x, PalvoEngine_NativeHandleReference* y, const KovraMethodInfo*)
{
    return !PalvoEngine_NativeHandleReference_op_Equality(x, y, MethodOf(kovra::ids::kMethod_PalvoEngine_NativeHandleReference_op_Equality));
}

bool PalvoEngine_NativeHandleReference_Equals(PalvoEngine_NativeHandleReference* __this, System_Object* o, const KovraMethodInfo*)
{
    // An argument that is not a handle reference becomes null here, so it goes through the null
    // branches of the operator instead of having its memory read as a handle.
    auto* other = As<PalvoEngine_NativeHandleReference>(IsInstance(o, ClassOf(kovra::ids::kType_PalvoEngine_NativeHandleReference)));
    return PalvoEngine_NativeHandleReference_op_Equality(other, __this, MethodOf(kovra::ids::kMethod_PalvoEngine_NativeHandleReference_op_Equality));
}

int32_t PalvoEngine_NativeHandleReference_GetHashCode(PalvoEngine_NativeHandleReference* __this, const KovraMethodInfo*)
{
    // Keeps the low 32 bits of the pointer. Equal non-null handles therefore hash alike, while
    // unequal ones may collide: 0x100000010 and 0x10 both give 16.
    return int32_t(NullCheck(__this)->m_Ptr);
}

// ---- Playable ------------------------------------------------------------------------------------
void PalvoEngine_Experimental_Director_Playable__ctor_0(Playable* __this, const KovraMethodInfo*)
{
    PalvoEngine_Experimental_Director_Playable__ctor_Boolean(__this, true, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable__ctor_Boolean));
}

// Passing false leaves the pointer at 0, so the new playable has an id but counts as absent until
// a native node is attached to it.
void PalvoEngine_Experimental_Director_Playable__ctor_Boolean(Playable* __this, bool callCPPConstructor, const KovraMethodInfo*)
{
    // Cleared before the engine call so that a failure there leaves a defined, absent state for
    // the finalizer and the comparisons to read.
    __this->m_Ptr = 0;
    __this->m_UniqueId = PalvoEngine_Experimental_Director_Playable_GenerateUniqueId(MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GenerateUniqueId));
    if (callCPPConstructor)
        PalvoEngine_Experimental_Director_Playable_InstantiateEnginePlayable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_InstantiateEnginePlayable));
}

// try { release } finally { base.Finalize(); }
void PalvoEngine_Experimental_Director_Playable_Finalize(Playable* __this, const KovraMethodInfo*)
{
    // C++ has no finally, so the base finalizer is called on both paths: in the handler when
    // release raises, and after the block when it does not.
    try
    {
        Release(__this);
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        // Raises the same managed exception again once the base has run. Control must not fall
        // through from here, or the base finalizer would run twice.
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

void PalvoEngine_Experimental_Director_Playable_Dispose(Playable* __this, const KovraMethodInfo*)
{
    // Release comes before the finalizer is cancelled: if it raises, the finalizer stays
    // registered and can still try to free the node. After a normal release the cancellation keeps
    // the finalizer from releasing a second time.
    Release(NullCheck(__this));
    System_Collector_CancelFinalizer(__this, MethodOf(kovra::ids::kMethod_System_Collector_CancelFinalizer));
}

void PalvoEngine_Experimental_Director_Playable_GetInputs_List_1_PalvoEngine_Experimental_Director_Playable_(
    Playable* __this, System_Collections_Generic_List_1_PalvoEngine_Experimental_Director_Playable* inputList, const KovraMethodInfo*)
{
    // Emptied first so that the result holds only the current inputs; entries from an earlier call
    // with the same list would otherwise remain beside them. The caller can reuse one list between
    // calls.
    ClearList(As<System_Collections_Generic_List_1_System_Object>(inputList));
    PalvoEngine_Experimental_Director_Playable_GetInputsInternal(__this, As<System_Object>(inputList),
                                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetInputsInternal));
}

void PalvoEngine_Experimental_Director_Playable_GetOutputs_List_1_PalvoEngine_Experimental_Director_Playable_(
    Playable* __this, System_Collections_Generic_List_1_PalvoEngine_Experimental_Director_Playable* outputList, const KovraMethodInfo*)
{
    // Same order as for the inputs: clear, then let the engine fill the caller's own list.
    ClearList(As<System_Collections_Generic_List_1_System_Object>(outputList));
    PalvoEngine_Experimental_Director_Playable_GetOutputsInternal(__this, As<System_Object>(outputList),
                                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetOutputsInternal));
}

float PalvoEngine_Experimental_Director_Playable_GetInputWeight(Playable* __this, int32_t inputIndex, const KovraMethodInfo*)
{
    // Uses the strict check, so -1 raises here even though Connect accepts it as a port. The
    // engine call below is reached only with an index inside the current inputs.
    PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32(__this, inputIndex, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32));
    return PalvoEngine_Experimental_Director_Playable_GetInputWeightInternal(__this, inputIndex,
                                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetInputWeightInternal));
}

void PalvoEngine_Experimental_Director_Playable_SetInputWeight(Playable* __this, int32_t inputIndex, float weight, const KovraMethodInfo*)
{
    // Validates the index only; the weight is passed on as given, with no clamping to a range and
    // no normalising against the other inputs.
    PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32(__this, inputIndex, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32));
    PalvoEngine_Experimental_Director_Playable_SetInputWeightInternal(__this, inputIndex, weight,
                                                                      MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_SetInputWeightInternal));
}

bool PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(Playable* source, Playable* target, const KovraMethodInfo*)
{
    // Both ports are -1, the value that the bounds check lets through when acceptAny is true, so
    // no input array is fetched for this form.
    return PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable_Int32_Int32(
        source, target, -1, -1, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable_Int32_Int32));
}

// Only the source's validity is checked; the target's bounds (a null target raises).
bool PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable_Int32_Int32(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort,
                                                                                     const KovraMethodInfo*)
{
    // The returned flag can be ignored because the check either returns true or raises, and the
    // name passed in ends up in the exception's message. It runs first, so a bad source is
    // reported before a bad target.
    PalvoEngine_Experimental_Director_Playable_CheckPlayableValidity(source, Text(kovra::ids::kLiteral_PlayableSourceName),
                                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckPlayableValidity));
    if (!Absent(source))
        PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(source, sourceOutputPort, true,
                                                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean));
    PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(NullCheck(target), targetInputPort, true,
                                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean));
    return PalvoEngine_Experimental_Director_Playable_ConnectInternal(source, target, sourceOutputPort, targetInputPort,
                                                                      MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_ConnectInternal));
}

void PalvoEngine_Experimental_Director_Playable_Disconnect(Playable* target, int32_t inputPort, const KovraMethodInfo*)
{
    // Must precede the bounds check, which asks the node for its inputs and so needs a target that
    // is neither null nor released.
    PalvoEngine_Experimental_Director_Playable_CheckPlayableValidity(target, Text(kovra::ids::kLiteral_PlayableTargetName),
                                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckPlayableValidity));
    // The strict form again: a disconnect has to name a real port, and -1 raises.
    PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32(target, inputPort, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32));
    PalvoEngine_Experimental_Director_Playable_DisconnectInternal(target, inputPort, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_DisconnectInternal));
}

// Tests only the managed pointer field, without asking the engine. Null raises, so callers that
// accept null have to test for it first, as CompareIntPtr does.
bool PalvoEngine_Experimental_Director_Playable_IsNativePlayableAlive(Playable* p, const KovraMethodInfo*)
{
    return NullCheck(p)->m_Ptr != 0;
}

// Absent (null or released) equals absent; two live ones are equal when their nodes are.
bool PalvoEngine_Experimental_Director_Playable_CompareIntPtr(Playable* lhs, Playable* rhs, const KovraMethodInfo*)
{
    // The null test stands to the left of the or, so the liveness call never receives null.
    const bool lhsAbsent = !lhs || !PalvoEngine_Experimental_Director_Playable_IsNativePlayableAlive(lhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_IsNativePlayableAlive));
    const bool rhsAbsent = !rhs || !PalvoEngine_Experimental_Director_Playable_IsNativePlayableAlive(rhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_IsNativePlayableAlive));
    // Settles each case with an absent side: released against null gives true, live against null
    // gives false. Only two live playables go on to the id comparison, which needs a node on both
    // sides.
    if (lhsAbsent || rhsAbsent) return lhsAbsent && rhsAbsent;
    return PalvoEngine_Experimental_Director_Playable_GetUniqueIDInternal(lhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetUniqueIDInternal)) ==
           PalvoEngine_Experimental_Director_Playable_GetUniqueIDInternal(rhs, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetUniqueIDInternal));
}

// A check that never answers false: it returns true or raises a null reference exception whose
// text is the fixed head, the given name and the fixed tail. A released playable raises exactly as
// a null one does.
bool PalvoEngine_Experimental_Director_Playable_CheckPlayableValidity(Playable* playable, System_String* name, const KovraMethodInfo*)
{
    if (!Absent(playable)) return true;
    auto* e = As<System_NullReferenceException>(NewObject(kovra::ids::kType_System_NullReferenceException));
    System_NullReferenceException__ctor_String(e, Concat(Concat(Text(kovra::ids::kLiteral_PlayableInvalid), name), Text(kovra::ids::kLiteral_PlayableInvalidTail)),
                                               MethodOf(kovra::ids::kMethod_System_NullReferenceException__ctor_String));
    Raise(e);
}

void PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32(Playable* __this, int32_t inputIndex, const KovraMethodInfo*)
{
    PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(__this, inputIndex, false,
                                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean));
}

// Each check fetches the inputs anew from the node.
void PalvoEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(Playable* __this, int32_t inputIndex, bool acceptAny, const KovraMethodInfo*)
{
    // Only -1 means any port, and only when acceptAny is set; -2 fails on the next line whatever
    // the flag says.
    if (inputIndex == -1 && acceptAny) return;
    if (inputIndex < 0) RaiseIndex(Text(kovra::ids::kLiteral_PlayableNegativeIndex));
    KovraArray* inputs = PalvoEngine_Experimental_Director_Playable_GetInputs_0(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetInputs_0));
    const int32_t count = int32_t(NullCheck(inputs)->length);
    // Valid indices run from 0 to count - 1. With 3 inputs, 2 passes and 3 raises; with none,
    // every index that gets this far raises.
    if (inputIndex < count) return;
    // The nested calls build the text from the inside out: head, index, middle, count, tail. For
    // index 3 of 3 inputs, the two numbers shown are 3 and 3.
    RaiseIndex(Concat(Concat(Concat(Concat(Text(kovra::ids::kLiteral_PlayableIndexHead), NumberText(inputIndex)), Text(kovra::ids::kLiteral_PlayableIndexMiddle)),
                             NumberText(count)),
                      Text(kovra::ids::kLiteral_PlayableIndexTail)));
}

bool PalvoEngine_Experimental_Director_Playable_Equals(Playable* __this, System_Object* p, const KovraMethodInfo*)
{
    // An object of another class turns into null and is then compared as an absent playable.
    // __this is not checked either, because the comparison accepts null on both sides.
    auto* other = As<Playable>(IsInstance(p, ClassOf(kovra::ids::kType_PalvoEngine_Experimental_Director_Playable)));
    return PalvoEngine_Experimental_Director_Playable_CompareIntPtr(__this, other, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CompareIntPtr));
}

int32_t PalvoEngine_Experimental_Director_Playable_GetHashCode(Playable* __this, const KovraMethodInfo*)
{
    // Taken from the managed id and not from the pointer, so disposing a playable, which clears
    // the pointer, leaves its hash unchanged.
    return NullCheck(__this)->m_UniqueId;
}

bool PalvoEngine_Experimental_Director_Playable_op_Equality(Playable* x, Playable* y, const KovraMethodInfo*)
{
    return PalvoEngine_Experimental_Director_Playable_CompareIntPtr(x, y, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CompareIntPtr));
}

bool PalvoEngine_Experimental_Director_Playable_op_Inequality(Playable* x, Playable* y, const KovraMethodInfo*)
{
    return !PalvoEngine_Experimental_Director_Playable_CompareIntPtr(x, y, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_CompareIntPtr));
}

// Lets a playable be used as a condition: true only while it is non-null and its native pointer is
// set, so a disposed one tests false.
bool PalvoEngine_Experimental_Director_Playable_op_Implicit(Playable* exists, const KovraMethodInfo*)
{
    return !Absent(exists);
}

// The base hook does nothing with the frame data, so a call that ends here has no effect.
void PalvoEngine_Experimental_Director_Playable_PrepareFrame(Playable*, PalvoEngine_Experimental_Director_FrameData, const KovraMethodInfo*)
{
}

void PalvoEngine_Experimental_Director_Playable_ProcessFrame(Playable*, PalvoEngine_Experimental_Director_FrameData, System_Object*, const KovraMethodInfo*)
{
}

void PalvoEngine_Experimental_Director_Playable_OnSetTime(Playable*, float, const KovraMethodInfo*)
{
}

// Also empty: the new state is not recorded on the playable, so nothing can be read back from it
// afterwards.
void PalvoEngine_Experimental_Director_Playable_OnSetPlayState(Playable*, int32_t, const KovraMethodInfo*)
{
}
