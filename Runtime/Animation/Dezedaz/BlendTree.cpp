/*
 * Allocates and frees the three records an evaluation of a blend tree works with: its input, its
 * output and its workspace. Each Destroy function takes null and must get the allocator its record
 * came from, because both the arrays and the record go back to it. The input's destroy frees just
 * the record; the parameters and values it points to belong to others.
 */
#include "Runtime/Animation/Dezedaz/BlendTree.h"

#include <new>

#include "Runtime/Animation/Dezedaz/Records.h"

namespace dezedaz
{
using namespace records;

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(BlendTreeInput), alignof(BlendTreeInput))) BlendTreeInput();
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = new (allocator.Allocate(sizeof(BlendTreeOutput), alignof(BlendTreeOutput))) BlendTreeOutput();
    output->capacity = capacity;
    output->clips = NewArray<BlendingClip>(capacity, allocator);
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The array goes first, as its pointer is read from the record freed next.
    allocator.Deallocate(output->clips);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = new (allocator.Allocate(sizeof(BlendTreeWorkspace), alignof(BlendTreeWorkspace))) BlendTreeWorkspace();
    // The evaluation skips nodes at or beyond this count, so it should cover the tree's whole node
    // list.
    workspace->count = count;
    workspace->nodeWeights = NewArray<float>(count, allocator);
    workspace->childWeights = NewArray<float>(count, allocator);
    workspace->scratch = NewArray<Vector2f>(count, allocator);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->nodeWeights);
    allocator.Deallocate(workspace->childWeights);
    allocator.Deallocate(workspace->scratch);
    allocator.Deallocate(workspace);
}
}  // namespace dezedaz
