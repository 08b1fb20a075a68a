/*
 * Holds one timed script call, with its arguments and a short-lived record of who is firing it;
 * Transfer moves the call and its arguments through a stream, each under a fixed name.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferStreams.h"

class AnimationState;
struct StateInfoRecord;
struct AnimatorClipInfo;

// A point on a clip's timeline that calls a script method by name.
struct AnimationEvent
{
    static constexpr const char* kTransferTypeName = "AnimationEvent";
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event fires.
    AnimationState* stateSender = nullptr;
    // These are borrowed pointers, valid for one firing only. Transfer leaves them and stateSender
    // out, so a stream never sees them.
    const StateInfoRecord* stateInfo = nullptr;
    const AnimatorClipInfo* clipInfo = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names are the keys of the stored form.
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};
