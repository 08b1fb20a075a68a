/*
 * Lets tests see which application messages reach a game object. MakeListeningObject builds an
 * active object with a listener component, whose handlers add one word per message to a list
 * shared by the whole program. That list outlives each test, so a test clears it before it starts.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// A component that notes the application messages its game object receives.
inline std::vector<std::string>& HeardMessages()
{
    static std::vector<std::string> heard;
    return heard;
}

class ApplicationListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ApplicationListener, Palvo::Component, 319)
public:
    ApplicationListener(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    static void OnPause(void*, int, MessageData& data)
    {
        // The payload is read as a 32-bit integer, and anything but zero means paused.
        HeardMessages().push_back(*static_cast<const int32_t*>(data.data) != 0 ? "pause" : "resume");
    }
    static void OnFocus(void*, int, MessageData& data)
    {
        HeardMessages().push_back(*static_cast<const int32_t*>(data.data) != 0 ? "focus" : "no focus");
    }
    static void InitializeClass()
    {
        // Ties the static handlers to the class, so every listener shares them and none needs its
        // own set-up.
        RegisterClassMessage(kClassID, kOnApplicationPause, &OnPause, kMessageDataBool);
        RegisterClassMessage(kClassID, kOnApplicationFocus, &OnFocus, kMessageDataBool);
    }
};

// An active game object with a transform and the listener.
inline Palvo::GameObject* MakeListeningObject(const char* name)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    go->SetName(name);
    Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    transform->ResetToDefaults();
    go->AddComponentInternal(transform);
    go->AddComponentInternal(NewObjectWithInstanceID<ApplicationListener>(kMemBaseObject));
    // Comes after both components are attached, so the object is complete when it becomes active.
    go->Activate();
    return go;
}
