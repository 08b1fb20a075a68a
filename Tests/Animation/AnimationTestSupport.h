/*
 * Supplies the fixture and the small builders that animation tests share. AnimationTest sets up
 * the object model, registers a probe component that listens for motion messages, and empties the
 * log and the message list so that each test starts with nothing recorded. The probe's handlers
 * write to one list shared by the whole program, which tests read through MotionMessagesHeard. The
 * free functions at the end build curves and events as plain values, ready to be put into a clip.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"

// What the users of motions heard: "<user> modify|delete".
inline std::vector<std::string>& MotionMessagesHeard()
{
    // A static inside an inline function is one object for the whole program, so every test file
    // that includes this header sees the same list.
    static std::vector<std::string> heard;
    return heard;
}

// A component that plays motions: its list links with theirs.
class MotionUserProbe : public Palvo::Component
{
    PALVO_DECLARE_CLASS(MotionUserProbe, Palvo::Component, 318)
public:
    MotionUserProbe(int32_t label, ObjectCreationMode mode) : Component(label, mode) {}
    // Message handlers are static and get the receiver as a bare pointer, so it is cast back to
    // Component before its name is asked for.
    static void OnModify(void* r, int, MessageData&) { MotionMessagesHeard().push_back(std::string(static_cast<Component*>(r)->GetName()) + " modify"); }
    static void OnDelete(void* r, int, MessageData&) { MotionMessagesHeard().push_back(std::string(static_cast<Component*>(r)->GetName()) + " delete"); }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnDidModifyMotion, &OnModify, 0);
        RegisterClassMessage(kClassID, kOnDidDeleteMotion, &OnDelete, 0);
    }
    const char* GetName() const override { return m_Label.c_str(); }
    std::string m_Label;
    // Built with this component as its owner, so the list must not outlive it or be moved to
    // another one.
    MutualReferenceList m_Motions{this};
};

class AnimationTest : public ObjectModelTest
{
protected:
    // The probe class has to be registered before a test can create one; the base fixture calls
    // this hook.
    void RegisterTestClasses() override { RegisterClassIDFor<MotionUserProbe>(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Cleared after the base set-up, so lines logged while the object model starts do not
        // count against a test.
        LoggedLines().clear();
        MotionMessagesHeard().clear();
    }

    AnimationClip* NewClip(const char* name = "clip")
    {
        AnimationClip* clip = NewObjectWithInstanceID<AnimationClip>(kMemAnimation);
        clip->SetName(name);
        return clip;
    }
};

// Keys are added in the order given and are not sorted, so pass them in ascending time.
inline Vector3Curve PositionCurve(const char* path, std::vector<std::pair<float, Vector3f>> keys)
{
    Vector3Curve curve;
    curve.path = path;
    for (const auto& [time, value] : keys)
        curve.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(time, value));
    return curve;
}

// A single key at time 0 with value 1; the path stays at its default.
inline FloatCurve AnimatorCurve(const char* attribute, int32_t classID = 95)
{
    FloatCurve curve;
    curve.attribute = attribute;
    curve.classID = classID;
    curve.curve.m_Curve.push_back(Keyframe(0.0f, 1.0f));
    return curve;
}

inline AnimationEvent EventAt(float time, const char* function = "")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}
