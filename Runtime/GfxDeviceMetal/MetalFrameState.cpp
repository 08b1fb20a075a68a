#include "Runtime/GfxDeviceMetal/MetalFrameState.h"

MetalFrameState& GetMetalFrameState()
{
    static MetalFrameState state;
    return state;
}
