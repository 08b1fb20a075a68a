#include "Runtime/Graphics/ImmediateMode.h"

#include <cstring>

ImmediateModeData::ImmediateModeData(GfxDevice* owner, bool dynamicBuffer, bool alternativeBindings)
    : device(owner), vertexFormat(nullptr), vertexBuffer(nullptr), quadIndexBuffer(nullptr), writePointer(nullptr), primitiveKind(0), count(0),
      useDynamicBuffer(dynamicBuffer)
{
    std::memset(&current, 0, sizeof(current));
    for (float& c : current.color)
        c = 1.0f;
    saved = current;
    activeBindings.Clear();
    defaultBindings.Clear();
    // Source channel -> shader input: position, normal, colour, then texture coordinates 0-3.
    static const int kDefault[7] = {0, 2, 1, 4, 5, 6, 7};
    static const int kAlternative[7] = {12, 13, 14, 15, 16, 17, 18};
    const int* targets = alternativeBindings ? kAlternative : kDefault;
    for (int channel = 0; channel < 7; ++channel)
        defaultBindings.Bind(channel, targets[channel]);
}
