/*
 * Keeps a clip's curves, events and muscle data, moves them to and from stored form, and answers
 * questions about time range, speed and kind. Transfer drives the stored form in a fixed order:
 * flags come first because the rotation curves depend on them, and the muscle size comes before
 * the muscle record, whose nested data goes into an arena owned by the clip. Reads of older data
 * are then converted in place. At run time the clip fires the events crossed by a time step, and
 * two replaceable functions link it to legacy states and to event delivery.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipMuscleAttributes.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Called with the clip after loading and with null before destruction, each time together with the
// clip's list of legacy states.
AnimationClipStateHook s_AnimationClipStateHook = nullptr;
FireAnimationEventFunction s_FireAnimationEventFunction = nullptr;
// An empty range is stored inverted, from plus to minus infinity, so that the first time merged in
// by min and max replaces both ends.
constexpr float kClipRangeInfinity = std::numeric_limits<float>::infinity();
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
}  // namespace

// Null turns the calls off, since both callers test the pointer first.
void SetAnimationClipStateHook(AnimationClipStateHook hook)
{
    s_AnimationClipStateHook = hook;
}

void SetFireAnimationEventFunction(FireAnimationEventFunction function)
{
    s_FireAnimationEventFunction = function;
}

// Without an installed function the event is dropped silently. The event is passed by reference,
// so the receiver may change the caller's object.
void FireAnimationEvent(AnimationEvent& event, Animator* animator, ScriptingObject* script, const StateInfoRecord* stateInfo,
                        const AnimatorClipInfo* clipInfo)
{
    if (s_FireAnimationEventFunction != nullptr)
        s_FireAnimationEventFunction(event, animator, script, stateInfo, clipInfo);
}

// ---- legacy state list ----

void AnimationClipStateList::PushBack(AnimationClipStateNode& node)
{
    // Unlinking first makes this a move: a node already in this or another list would otherwise
    // leave its old neighbours pointing at it.
    Remove(node);
    // The list is a ring closed by m_Head, so the last node is m_Head.prev and an empty list needs
    // no special case.
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void AnimationClipStateList::Remove(AnimationClipStateNode& node)
{
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // Null links mark the node as free, which makes a second Remove harmless.
    node.prev = node.next = nullptr;
}

void AnimationClipStateList::DetachAll()
{
    // A head whose links are still null has no ring to walk.
    if (m_Head.next == nullptr)
        return;
    for (AnimationClipStateNode* node = m_Head.next; node != &m_Head;)
    {
        // The successor must be read before the node's links are cleared. The nodes are only
        // unlinked here, not freed.
        AnimationClipStateNode* next = node->next;
        node->prev = node->next = nullptr;
        node = next;
    }
    m_Head.prev = m_Head.next = &m_Head;
}

// ---- the stored form ----

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    using namespace dezedaz::transfer;
    // The stream may leave the compressed form out of a compressed clip altogether.
    const bool withCompressed = !m_Compressed || (transfer.GetFlags() & kTransferNoCompressedRotationCurves) == 0;
    // The type tree lists both forms whatever the clip's flag says, because it describes the
    // layout and not this clip's content.
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
        if (withCompressed)
        {
            std::vector<CompressedAnimationCurve> element;
            transfer.Transfer(element, "m_CompressedRotationCurves", 1);
        }
    }
    else if constexpr (kIsWrite<TransferFunction>)
    {
        std::vector<QuaternionCurve> none;
        std::vector<CompressedAnimationCurve> compressed;
        // A compressed clip still writes m_RotationCurves, as an empty list, so the field order
        // does not depend on the flag. If the transfer also leaves out the compressed form, no
        // rotation keys are written.
        transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", 1);
        if (m_Compressed && withCompressed)
            CompressRotationCurves(compressed);
        if (withCompressed)
            transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
    }
    else if constexpr (kIsStreamedRead<TransferFunction> || kIsChecked<TransferFunction>)
    {
        // In memory the curves are always whole; the stored form the flag does not choose is
        // read and dropped.
        std::vector<QuaternionCurve> dropped;
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(m_Compressed ? dropped : m_RotationCurves, "m_RotationCurves", 1);
        if (withCompressed)
        {
            transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
            bool stored = true;
            if constexpr (kIsChecked<TransferFunction>)
                stored = transfer.DidReadLastField();
            // DecompressRotationCurves resizes the clip's list to the count it is given, so
            // running it for a field the data did not contain would wipe the curves with an empty
            // list.
            if (m_Compressed && stored)
                DecompressRotationCurves(compressed);
        }
    }
}

// The muscle record refers to further data that is allocated while it is being read. The arena is
// therefore handed to the nested transfers as user data, and the previous user data is put back
// afterwards.
template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    using namespace dezedaz::transfer;
    if constexpr (kIsTypeTree<TransferFunction>)
    {
        dezedaz::ClipMuscleConstant description;
        transfer.Transfer(description, "m_MuscleClip");
    }
    else if constexpr (!kIsRemap<TransferFunction>)
    {
        // The stored size only sizes the arena's block: from data it is held to what the bytes
        // left could become in memory.
        size_t reserveLimit = SIZE_MAX;
        if constexpr (kIsStreamedRead<TransferFunction> || kIsChecked<TransferFunction>)
        {
            const size_t left = transfer.GetCache().BytesLeft();
            // The division guards the multiplication against overflow. With 1000 bytes left, a
            // stored size of 4 billion reserves at most 16000 bytes.
            reserveLimit = left > SIZE_MAX / 16 ? SIZE_MAX : left * 16;
        }
        // This also runs when writing: a clip without a muscle record gets a default one, so the
        // field can be written. GetMuscleClip still reports none while the stored size is 0.
        dezedaz::ClipMuscleConstant* muscle = GetOrCreateMuscleClip(reserveLimit);
        void* userData = transfer.GetUserData();
        transfer.SetUserData(AsUserData(m_MuscleClipMemory));
        if (muscle != nullptr)
            transfer.Transfer(*muscle, "m_MuscleClip");
        else
        {
            // When the arena gives no memory, the field still has to pass through the transfer, or
            // the fields after it would be read from the wrong position.
            dezedaz::ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
        }
        transfer.SetUserData(userData);
    }
}

// The order of the calls is the stored layout, so moving, adding or removing one changes the
// format for streamed data, which carries no field names to match by.
template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    using namespace dezedaz::transfer;
    constexpr bool kRemap = kIsRemap<TransferFunction>;
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Legacy, "m_Legacy");
    if constexpr (kIsChecked<TransferFunction>)
    {
        // Older clips said legacy or not by their animation type; without it they are legacy.
        if (transfer.IsStoredVersionAtMost(5))
        {
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    // Must precede the rotation curves: TransferRotationCurves uses this flag to choose which
    // stored form to fill or read.
    transfer.Transfer(m_Compressed, "m_Compressed", 16);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 16);
    transfer.Align();
    TransferRotationCurves(transfer);
    // Transform curves hold no references: the remap does not visit them.
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", 1);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    }
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (kIsChecked<TransferFunction>)
    {
        // Placed after the float curves because both the test and the renaming work on them. The
        // muscle data of this stream has not been read yet at this point.
        if (transfer.IsStoredVersionAtMost(4) && !IsHumanMotion())
            RenameMotionCurvesToRoot();
    }
    // Must come before the muscle clip, whose arena is reserved from this size.
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    // Runs last of the binding steps: it needs the muscle record just read, and it appends to a
    // binding list that the transfer above would otherwise overwrite.
    if constexpr (kIsChecked<TransferFunction>)
        AppendBindingsOfValues();
    transfer.Transfer(m_Events, "m_Events", 1);
}

// The template bodies live in this source file, so each transfer type used elsewhere needs an
// explicit instantiation here.
template void AnimationClip::Transfer(StreamedWriteTransfer&);
template void AnimationClip::Transfer(StreamedReadTransfer&);
template void AnimationClip::Transfer(StreamedReadSwappedTransfer&);
template void AnimationClip::Transfer(CheckedReadTransfer&);
template void AnimationClip::Transfer(TypeTreeTransfer&);
template void AnimationClip::Transfer(RemapTransfer&);

PALVO_IMPLEMENT_CLASS(AnimationClip)
PALVO_IMPLEMENT_TRANSFERS(AnimationClip)

void AnimationClip::RenameMotionCurvesToRoot()
{
    static const char* const kMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    for (FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != kAnimatorClassID)
            continue;
        for (const char* name : kMotionNames)
            if (curve.attribute == name)
            {
                // Swaps just the prefix, so "MotionT.x" becomes "RootT.x" and the component suffix
                // stays.
                curve.attribute.replace(0, std::strlen("Motion"), "Root");
                break;
            }
    }
}

// Turns the value array inside the muscle clip into generic bindings, one per animated property
// instead of one per float. Clips without that array are left unchanged.
void AnimationClip::AppendBindingsOfValues()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull() || m_MuscleClip->m_Clip->m_Binding.IsNull())
        return;
    const dezedaz::ValueArrayConstant& binding = *m_MuscleClip->m_Clip->m_Binding;
    const dezedaz::ValueConstant* values = binding.m_ValueArray.Get();
    if (values == nullptr)
        return;
    const uint32_t positionX = dezedaz::GetValueNameId(dezedaz::kPositionXValueName);
    const uint32_t quaternionX = dezedaz::GetValueNameId(dezedaz::kQuaternionXValueName);
    const uint32_t scaleX = dezedaz::GetValueNameId(dezedaz::kScaleXValueName);
    for (uint32_t i = 0; i < binding.m_Count;)
    {
        const dezedaz::ValueConstant& value = values[i];
        GenericBinding generic;
        if (value.m_TypeID == positionX || value.m_TypeID == quaternionX || value.m_TypeID == scaleX)
        {
            generic.path = value.m_ID;
            // Transform attributes are 1 for position, 2 for rotation and 3 for scale. The value's
            // ID serves as the path here, but as the attribute in the other branch.
            generic.attribute = value.m_TypeID == positionX ? 1 : value.m_TypeID == quaternionX ? 2 : 3;
            generic.classID = kTransformClassID;
            // Skips the remaining components of the property. Position x, y, z, then quaternion x,
            // y, z, w, then one float move i through 0, 3, 7 and 8 and give three bindings.
            i += value.m_TypeID == quaternionX ? 4 : 3;
        }
        else
        {
            generic.attribute = value.m_ID;
            generic.classID = kAnimatorClassID;
            i += 1;
        }
        m_ClipBindingConstant.genericBindings.push_back(generic);
    }
}

// ---- the clip at run time ----

AnimationClip::AnimationClip(int32_t memoryLabel, ObjectCreationMode mode) : Motion(memoryLabel, mode)
{
}

AnimationClip::~AnimationClip()
{
    ReleaseMuscleClip();
}

void AnimationClip::InitializeClass()
{
    // Maps field names found in older data to the current ones, so that reading by name still
    // finds them.
    RegisterRenamedField("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterRenamedField("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
    // IsHumanMotion looks up attribute names by their CRC32 among the muscle attributes, so both
    // set-ups belong to class start-up, before a clip is queried.
    dezedaz::InitializeCRC32Table();
    dezedaz::InitClipMuscleAttributes();
}

void AnimationClip::CleanupClass()
{
}

void AnimationClip::OnAfterLoad(int mode)
{
    Motion::OnAfterLoad(mode);
    NotifyUsers(kOnDidModifyMotion);
    // Loading may have replaced the curves, so the range computed earlier is reset to the empty,
    // inverted one.
    m_CachedRange = {kClipRangeInfinity, -kClipRangeInfinity};
    if (s_AnimationClipStateHook != nullptr)
        s_AnimationClipStateHook(this, m_LegacyStates);
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Null tells the legacy states that their clip is going away. This has to happen before
    // DetachAll, which leaves the list empty and the states out of reach.
    if (s_AnimationClipStateHook != nullptr)
        s_AnimationClipStateHook(nullptr, m_LegacyStates);
    m_LegacyStates.DetachAll();
    NotifyUsers(kOnDidDeleteMotion);
    Motion::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the new name, as the old one is gone afterwards.
    // Setting the same name again notifies nobody.
    const bool changed = std::strcmp(GetName(), name) != 0;
    Motion::SetName(name);
    if (changed)
        NotifyUsers(kOnDidModifyMotion);
}

dezedaz::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // The size decides, not the pointer: writing a clip may have created an empty record that must
    // not count as muscle data.
    return m_MuscleClipSize == 0 ? nullptr : m_MuscleClip;
}

// Returns the existing record if there is one, ignoring the limit. Otherwise it reserves the arena
// and builds the record inside it. The result is null when the arena cannot supply the memory, and
// callers have to handle that.
dezedaz::ClipMuscleConstant* AnimationClip::GetOrCreateMuscleClip(size_t reserveLimit)
{
    if (m_MuscleClip != nullptr)
        return m_MuscleClip;
    m_MuscleClipMemory.Reserve(std::min<size_t>(m_MuscleClipSize, reserveLimit));
    void* memory = m_MuscleClipMemory.Allocate(sizeof(dezedaz::ClipMuscleConstant), alignof(dezedaz::ClipMuscleConstant));
    if (memory != nullptr)
        m_MuscleClip = new (memory) dezedaz::ClipMuscleConstant();
    return m_MuscleClip;
}

void AnimationClip::ReleaseMuscleClip()
{
    // The records are trivially destructible: freeing the blocks ends them.
    m_MuscleClip = nullptr;
    m_MuscleClipMemory.Release();
    // The bindings are dropped along with the muscle data they describe. The stored size stays as
    // it was, but GetMuscleClip now returns null through the cleared pointer.
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
}

float AnimationClip::GetDuration()
{
    const dezedaz::ClipMuscleConstant* muscle = GetMuscleClip();
    return muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    const dezedaz::ClipMuscleConstant* muscle = GetMuscleClip();
    return muscle != nullptr ? muscle->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    const dezedaz::ClipMuscleConstant* muscle = GetMuscleClip();
    return muscle != nullptr ? Vector3f(muscle->m_AverageSpeed.x, muscle->m_AverageSpeed.y, muscle->m_AverageSpeed.z) : Vector3f();
}

// Scales the length of the average velocity by 1 + (angular speed / 2) squared, so turning raises
// the result. A velocity of (3, 0, 4) has length 5; with angular speed 2 the factor is 2 and the
// result 10.
float AnimationClip::GetApparentSpeed()
{
    const Vector3f speed = GetAverageSpeed();
    const double halfAngular = 0.5 * static_cast<double>(GetAverageAngularSpeed());
    const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    return static_cast<float>(static_cast<double>(length) * (1.0 + halfAngular * halfAngular));
}

bool AnimationClip::IsLooping()
{
    const dezedaz::ClipMuscleConstant* muscle = GetMuscleClip();
    return muscle != nullptr && muscle->m_LoopTime;
}

// Float curves count only if they drive an Animator attribute beyond the root ones, so root motion
// alone does not make a clip human. With muscle data present, one binding to the Animator class is
// enough.
bool AnimationClip::IsHumanMotion()
{
    for (const FloatCurve& curve : m_FloatCurves)
        if (curve.classID == kAnimatorClassID &&
            dezedaz::FindClipMuscleAttribute(dezedaz::CRC32OfText(curve.attribute.data(), curve.attribute.size())) > dezedaz::kLastRootAttribute)
            return true;
    if (GetMuscleClip() == nullptr)
        return false;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
        if (binding.classID == kAnimatorClassID)
            return true;
    return false;
}

std::vector<int32_t> AnimationClip::CollectAnimationClips()
{
    return std::vector<int32_t>{GetInstanceID()};
}

// Recomputes the range from the curves and events on each call and stores it. Only first and last
// entries are looked at, which relies on keys and events being sorted by time. Muscle data does
// not contribute.
std::pair<float, float> AnimationClip::ComputeRange()
{
    float start = kClipRangeInfinity, stop = -kClipRangeInfinity;
    const auto widen = [&](float first, float last) {
        start = std::min(start, first);
        stop = std::max(stop, last);
    };
    const auto widenByCurve = [&](const auto& curve) {
        if (!curve.m_Curve.empty())
            widen(curve.m_Curve.front().time, curve.m_Curve.back().time);
    };
    for (const QuaternionCurve& c : m_RotationCurves)
        widenByCurve(c.curve);
    for (const std::vector<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *curves)
            widenByCurve(c.curve);
    for (const FloatCurve& c : m_FloatCurves)
        widenByCurve(c.curve);
    // An object reference holds its value for a whole frame, so the last key counts one frame
    // longer: a key at 2.0 with sample rate 10 ends the range at 2.1.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            widen(c.curve.front().time, c.curve.back().time + 1.0f / m_SampleRate);
    if (!m_Events.empty())
        widen(m_Events.front().time, m_Events.back().time);
    // With no keys and no events the range falls back to 0 to 1, so callers do not see infinities.
    if (start == kClipRangeInfinity && stop == -kClipRangeInfinity)
        start = 0.0f, stop = 1.0f;
    m_CachedRange = {start, stop};
    return m_CachedRange;
}

// Fires the events passed when time moves from fromTime to toTime, in the order playback meets
// them. A target on the wrong side of the start for the given direction means the clip wrapped
// around. An event exactly at fromTime is not fired, so one reached at the end of a step is not
// repeated by the next. The events must be sorted by time.
void AnimationClip::FireAnimationEvents(float fromTime, float toTime, bool reverse, Animator* animator, const StateInfoRecord* stateInfo,
                                        const AnimatorClipInfo* clipInfo)
{
    if (fromTime == toTime)
        return;
    // The count is taken once; each event is read again from the list's storage and fired as a
    // copy, since a handler may grow the list and move it.
    const size_t count = m_Events.size();
    const auto fire = [&](size_t i) {
        AnimationEvent event = m_Events[i];
        FireAnimationEvent(event, animator, nullptr, stateInfo, clipInfo);
    };
    const auto time = [&](size_t i) { return m_Events[i].time; };
    if (!reverse && fromTime < toTime)
    {
        for (size_t i = 0; i < count && time(i) <= toTime; ++i)
            if (time(i) > fromTime)
                fire(i);
    }
    else if (!reverse)
    {
        // A forward wrap plays out the tail, then the beginning. With events at 0.1, 0.5 and 0.9,
        // a step from 0.8 to 0.2 fires 0.9 and then 0.1.
        for (size_t i = 0; i < count; ++i)
            if (time(i) > fromTime)
                fire(i);
        for (size_t i = 0; i < count; ++i)
            if (time(i) < toTime)
                fire(i);
    }
    else if (toTime < fromTime)
    {
        // The condition tests i before decrementing it, so the unsigned index reaches 0 and stops
        // without wrapping, also for an empty list.
        for (size_t i = count; i-- > 0;)
        {
            const float t = time(i);
            if (t < fromTime && t >= toTime)
                fire(i);
            if (t <= toTime)
                break;
        }
    }
    else
    {
        // A backward wrap: first what lies before the start, going down, then from the clip's end
        // down to the target. With the same events, 0.2 to 0.8 fires 0.1 and then 0.9.
        for (size_t i = count; i-- > 0;)
            if (time(i) < fromTime)
                fire(i);
        for (size_t i = count; i-- > 0;)
            if (time(i) > toTime)
                fire(i);
    }
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const
{
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        // Testing the first key is enough for sorted keys, and the small tolerance lets rounding
        // noise around zero pass. The message appears at most once per call, and the curve is
        // compressed regardless.
        if (!warned && !curve.curve.m_Curve.empty() && curve.curve.m_Curve.front().time < -0.00001f)
        {
            warned = true;
            const std::string message = FormatString(
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not "
                "supported in compressed animation clips!",
                GetName());
            LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogLog, GetInstanceID(), 0);
        }
        out[i].CompressQuaternionCurve(curve);
    }
}

// Replaces the clip's rotation curves, one for each compressed curve in the same order; an empty
// input leaves the clip without any.
void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& curves)
{
    m_RotationCurves.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        curves[i].DecompressQuaternionCurve(m_RotationCurves[i]);
}
