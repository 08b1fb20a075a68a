#pragma once
// The procedural-graph kit: a linker that takes graph assemblies, gives their outputs a pixel
// format, a mip count and a channel shuffle, bakes constant inputs and writes linked data; and an
// engine that renders the outputs of linked data synchronously, handing each to a callback.
//
// Assembly (little-endian, written by palvo-content):
//   "PGA1", u32 graph count, one u32 offset per graph (from the start of the assembly);
//   graph: u16 name length, name (the prototype name), u32 input count, inputs, u32 output
//   count, outputs, u32 node count, nodes;
//   input: u32 UID, u8 kit type (0-10), u16 name length, name, 4 x f32 default;
//   output: u32 UID, u16 width, u16 height, u32 node index;
//   node: u8 kind, 3 reserved bytes, 4 x u32 arguments (see GraphNodeKind).
// Every count and offset is checked against the length before anything is allocated for it.
#include <cstddef>
#include <cstdint>

namespace ProceduralGraphs
{
enum ErrorCode : int
{
    kOk = 0,
    kErrorInvalidArgument = 1,
    kErrorBadVersion = 2,
    kErrorBadAssembly = 3,
    kErrorUnknownUID = 4,
    kErrorIndexPastEnd = 5,
    kErrorOutOfMemory = 6,
    kErrorBadLinkedData = 7,
    kErrorUnsupportedFormat = 8,
    kErrorBadType = 9,
};

constexpr uint32_t kInterfaceVersion = 65537;
constexpr uint32_t kPlatform = 27;
constexpr uint32_t kCallbackUidCollision = 4;
constexpr uint32_t kOutputKindFormatted = 2;
constexpr uint32_t kSelectClear = 2;
constexpr uint32_t kSelectOutput = 1;
constexpr uint32_t kSetInputHint = 0x800;
constexpr uint32_t kSetOutputsUIDs = 2;
constexpr uint32_t kSetOutputsUIDsHint = 2050;
constexpr size_t kHardwareResourcesSize = 112;

// Node kinds. Arguments: a, b, c, d as stored.
enum GraphNodeKind : uint8_t
{
    kNodeConstantColor = 0,  // a..d: red, green, blue, alpha as f32 bits
    kNodeChecker = 1,        // a, b: indices of two colour inputs; 2 x 2 cells, A at v = 0 left
    kNodeGradient = 2,       // a, b: earlier nodes; from a at u = 0 to b at u = 1
    kNodeNoise = 3,          // a: index of the seed input; b: lattice cells per side (1-256)
    kNodeBlend = 4,          // a, b: earlier nodes; c: weight of b as f32 bits
    kNodeInvert = 5,         // a: earlier node; colour inverted, alpha kept
};

// Kit pixel formats: 0 is 8 bits per channel in the shuffle's channel order; 1 and 17 are 4 x 4
// blocks of 8 and 16 bytes (colour endpoints, and explicit alpha for 17).
enum KitFormat : uint32_t
{
    kKitFormatRGBA8 = 0,
    kKitFormatBlock8 = 1,
    kKitFormatBlock16 = 17,
    kKitFormatPVRTC = 7,
    kKitFormatETC = 11,
};

struct ChannelEntry
{
    uint32_t outputUID;
    uint32_t channel;  // 0 red, 1 green, 2 blue, 3 alpha
    float rangeFrom;
    float rangeTo;
};

struct ChannelShuffle
{
    ChannelEntry channels[4];
    uint32_t customFlag;
};

// What the engine hands the output callback; the pixels come from the context's allocator and
// belong to the receiver.
struct OutputResult
{
    uint32_t uid;
    uint16_t width;
    uint16_t height;
    uint8_t format[2];  // kit format, bytes per block or pixel
    uint8_t mipCount;
    uint8_t* pixels;
    size_t size;
};

// An image input's value: RGBA32 pixels, rows from the bottom.
struct ImageInput
{
    int32_t width;
    int32_t height;
    const uint8_t* pixels;
};

struct LinkerContext;
struct LinkerHandle;
struct Context;
struct Handle;

typedef void (*UidCollisionCallback)(void* user, uint32_t kind, uint32_t oldUID, uint32_t newUID);
typedef void (*OutputCallback)(void* user, Handle* handle, const OutputResult& result);
typedef void* (*AllocateCallback)(void* user, size_t size, size_t alignment);

// ---- linker ----
int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t platform);
int LinkerContextSetCallback(LinkerContext* context, uint32_t kind, UidCollisionCallback callback, void* user);
int LinkerContextRelease(LinkerContext* context);
int LinkerHandleCreate(LinkerHandle** handle, LinkerContext* context);
// Adds the assembly's graphs; UIDs that clash with earlier pushes get fresh ones, each reported to
// the context's callback (kind 0 outputs, 1 inputs).
int LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const uint8_t* bytes, uint32_t length);
int LinkerHandleSetOutputFormat(LinkerHandle* handle, uint32_t* resultUID, uint32_t format, uint32_t mipCount, uint32_t kind, const ChannelShuffle& shuffle);
int LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
int LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid);
// The linked data stays valid until the handle is released.
int LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* length);
int LinkerHandleRelease(LinkerHandle* handle);

// ---- engine ----
int ContextCreate(Context** context, OutputCallback output, AllocateCallback allocate, void* user);
int ContextRelease(Context* context);
int HandleInit(Handle** handle, Context* context, const uint8_t* linkedData, size_t length, const void* preset);
int HandleGetInputDesc(Handle* handle, uint32_t index, uint32_t* uid, uint32_t* type);
int HandleSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, const void* extra);
int HandleSetOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t reserved);
// Renders the outputs set since the last run and hands each to the output callback.
int HandleRun(Handle* handle, uint32_t mode);
int HandleFlush(Handle* handle);
int HandleSetHardwareResources(Handle* handle, uint32_t reserved, const uint8_t* record, const void* none, uint32_t zero);
int HandleRelease(Handle* handle);
uint64_t HandleGetMemoryBudget(const Handle* handle);

// Renders one graph output of linked data into `rgba` (width x height x 4 floats, rows from the
// bottom) with the handle's current input values, without formats or shuffles.
int HandleEvaluateNode(Handle* handle, uint32_t outputUID, float* rgba, size_t floats);
// Checks an assembly without a linker: kOk, or the error a push would give.
int CheckAssembly(const uint8_t* bytes, size_t length);
}  // namespace ProceduralGraphs
