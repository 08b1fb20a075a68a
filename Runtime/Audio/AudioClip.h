#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

// The least sample clip: a named asset an audio source plays. Sound data arrives with the audio
// system.
class SampleClip : public NamedObject
{
    PALVO_DECLARE_CLASS(SampleClip, NamedObject, 271)
    PALVO_DECLARE_TRANSFERS()

public:
    SampleClip(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

class AudioClip : public SampleClip
{
    PALVO_DECLARE_CLASS(AudioClip, SampleClip, 83)
    PALVO_DECLARE_TRANSFERS()

public:
    AudioClip(int32_t memoryLabel, ObjectCreationMode mode) : SampleClip(memoryLabel, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
