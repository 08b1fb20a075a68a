#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferStreams.h"

// One animated property named by hashes: the CRC-32 of the target transform's path, the
// property (for transforms 1 position, 2 rotation, 3 scale, 4 Euler rotation; else a hash or a
// custom binding's code), the target's ClassID and, for script properties, the script.
struct GenericBinding
{
    static constexpr const char* kTransferTypeName = "GenericBinding";
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;  // instance ID of the MonoScript
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        PPtr<Object> reference;
        reference.SetInstanceID(script);
        transfer.Transfer(reference, "script");
        script = reference.GetInstanceID();
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

// How a clip's compiled values bind to a hierarchy: one binding per curve group, and the objects
// that object-reference curves select by index.
struct AnimationClipBindingConstant
{
    static constexpr const char* kTransferTypeName = "AnimationClipBindingConstant";
    std::vector<GenericBinding> genericBindings;
    std::vector<PPtr<Object>> pptrCurveMapping;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};
