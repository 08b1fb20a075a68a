#pragma once

// The editable curve records of an animation clip and their stored forms.

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/BaseClasses/TransferStreams.h"

// The script of a script property, stored as "PPtr<MonoScript>"; the script class itself lives
// with the script host, so only its instance ID is kept here.
struct AnimatedScriptClass
{
    static constexpr int32_t kClassID = 115;
    static constexpr const char* kClassName = "MonoScript";
};
typedef PPtr<AnimatedScriptClass> AnimatedScriptReference;

struct Vector3Curve
{
    static constexpr const char* kTransferTypeName = "Vector3Curve";
    std::string path;
    AnimationCurveTpl<Vector3f> curve;
    // The legacy binding's identity hash, 0 until computed; not stored.
    int32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    static constexpr const char* kTransferTypeName = "FloatCurve";
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    AnimatedScriptReference script;
    // The legacy binding's identity hash, 0 until computed; not stored.
    int32_t hash = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The remap visits the script alone.
        if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
        {
            transfer.Transfer(curve, "curve");
            transfer.Transfer(attribute, "attribute");
            transfer.Transfer(path, "path");
            transfer.Transfer(classID, "classID");
        }
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    static constexpr const char* kTransferTypeName = "PPtrKeyframe";
    float time = 0.0f;
    PPtr<Object> value;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    static constexpr const char* kTransferTypeName = "PPtrCurve";
    std::vector<PPtrKeyframe> curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    AnimatedScriptReference script;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};
