/*
 * Passes each call straight to the kit and hands its result code back unchanged; callers take zero
 * as success. The class keeps no state, so the calls are tied together only by the context and
 * handle pointers and by their order. Linking goes from context to handle, then pushed assemblies,
 * output formats, selections and the link itself. The linked bytes then open an engine handle,
 * which takes inputs and outputs before it is run and flushed.
 */
#pragma once
// The procedural-graph kit's linker and engine calls as the system makes them; tests derive from
// this to see or refuse single calls. The base forwards to Platform/ProceduralGraphs.
#include <cstddef>
#include <cstdint>

#include "Platform/ProceduralGraphs/ProceduralGraphs.h"

// Where the kit takes trailing arguments the system has no use for, the base fills them with zero
// or null, so an override sees the shorter list.
class SubstanceKitCalls
{
public:
    typedef ProceduralGraphs::LinkerContext LinkerContext;
    typedef ProceduralGraphs::LinkerHandle LinkerHandle;
    typedef ProceduralGraphs::Context Context;
    typedef ProceduralGraphs::Handle Handle;

    // Virtual so that a derived object can be deleted through this type.
    virtual ~SubstanceKitCalls() = default;
    virtual int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t platform) { return ProceduralGraphs::LinkerContextCreate(context, version, platform); }
    virtual int LinkerContextSetCallback(LinkerContext* context, uint32_t kind, ProceduralGraphs::UidCollisionCallback callback, void* user)
    {
        return ProceduralGraphs::LinkerContextSetCallback(context, kind, callback, user);
    }
    virtual int LinkerContextRelease(LinkerContext* context) { return ProceduralGraphs::LinkerContextRelease(context); }
    virtual int LinkerHandleCreate(LinkerHandle** handle, LinkerContext* context) { return ProceduralGraphs::LinkerHandleCreate(handle, context); }
    virtual int LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const uint8_t* bytes, uint32_t length)
    {
        return ProceduralGraphs::LinkerHandlePushAssemblyMemory(handle, bytes, length);
    }
    // uid is written, not read: it receives the id of the formatted output, which ShuffleOutputs
    // stores as the new low UID.
    virtual int LinkerHandleSetOutputFormat(LinkerHandle* handle, uint32_t* uid, uint32_t format, uint32_t mips, uint32_t kind, const ProceduralGraphs::ChannelShuffle& shuffle)
    {
        return ProceduralGraphs::LinkerHandleSetOutputFormat(handle, uid, format, mips, kind, shuffle);
    }
    // The array parameter is really a pointer, so the caller must supply four values itself.
    virtual int LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t uid, const int32_t values[4]) { return ProceduralGraphs::LinkerHandleSetConstantInput(handle, uid, values); }
    virtual int LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid) { return ProceduralGraphs::LinkerHandleSelectOutputs(handle, mode, uid); }
    // PackSubstances stores or copies the returned bytes before it releases the linker.
    virtual int LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* length) { return ProceduralGraphs::LinkerHandleLink(handle, data, length); }
    virtual int LinkerHandleRelease(LinkerHandle* handle) { return ProceduralGraphs::LinkerHandleRelease(handle); }
    // One user pointer serves both callbacks.
    virtual int ContextCreate(Context** context, ProceduralGraphs::OutputCallback output, ProceduralGraphs::AllocateCallback allocate, void* user)
    {
        return ProceduralGraphs::ContextCreate(context, output, allocate, user);
    }
    virtual int ContextRelease(Context* context) { return ProceduralGraphs::ContextRelease(context); }
    virtual int HandleInit(Handle** handle, Context* context, const uint8_t* data, size_t length) { return ProceduralGraphs::HandleInit(handle, context, data, length, nullptr); }
    // A nonzero result also serves as the end of the list when PackSubstances walks the indices
    // upwards.
    virtual int HandleGetInputDesc(Handle* handle, uint32_t index, uint32_t* uid, uint32_t* type) { return ProceduralGraphs::HandleGetInputDesc(handle, index, uid, type); }
    // Values go with flags 0; a hint goes with kSetInputHint and a null value.
    virtual int HandleSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value)
    {
        return ProceduralGraphs::HandleSetInput(handle, flags, index, type, value, nullptr);
    }
    virtual int HandleSetOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count) { return ProceduralGraphs::HandleSetOutputs(handle, flags, uids, count, 0); }
    virtual int HandleRun(Handle* handle) { return ProceduralGraphs::HandleRun(handle, 0); }
    virtual int HandleFlush(Handle* handle) { return ProceduralGraphs::HandleFlush(handle); }
    // record must be laid out as FillHardwareResources does it.
    virtual int HandleSetHardwareResources(Handle* handle, const uint8_t* record) { return ProceduralGraphs::HandleSetHardwareResources(handle, 0, record, nullptr, 0); }
    virtual int HandleRelease(Handle* handle) { return ProceduralGraphs::HandleRelease(handle); }
};
