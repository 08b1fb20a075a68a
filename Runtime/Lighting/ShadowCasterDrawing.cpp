/*
 * Draws the casters chosen for one shadow map view so that parts sharing the same state follow
 * each other. RenderShadowCasters makes one keyed item per part, has SortShadowCasterItems order
 * them, then walks the result and feeds a batcher that is flushed before each state change. The
 * sort splits its ranges between the calling thread and a few jobs that share one allocated
 * context, and a clean-up job frees that context once the last range is done. Because the caller
 * waits for the clean-up, the items may live on its stack.
 */
#include "Runtime/Lighting/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Utilities/dynamic_array.h"

// Higher bits weigh more in an unsigned compare, so two-sidedness splits the list first, then the
// material, then the sort group, and depth orders only what is equal in all of these. Depth 0.5,
// group 0 and material key 3, one-sided, give 8191 + (3 << 32).
uint64_t MakeShadowCasterSortKey(float depth01, uint16_t sortGroup, uint32_t materialSortKey, bool twoSided)
{
    const float clamped = depth01 >= 0.0f ? (depth01 <= 1.0f ? depth01 : 1.0f) : 0.0f;  // NaN gives 0
    // Scaling by 16383 maps 1.0 to the largest 14-bit number, so the mask drops nothing from a
    // clamped depth.
    const uint64_t depth = static_cast<uint64_t>(clamped * 16383.0f) & 0x3FFFu;
    // The material key loses its top bit because bit 63 belongs to the two-sided flag.
    return depth | (static_cast<uint64_t>(sortGroup) << 16) | (static_cast<uint64_t>(materialSortKey & 0x7FFFFFFFu) << 32) |
           (twoSided ? (uint64_t{1} << 63) : 0u);
}

float CalculateShadowCasterDepth(const Matrix4x4f& m, const Vector3f& p)
{
    // Elements are stored by column, so 2, 6, 10 and 14 make up the z row and 3, 7, 11 and 15 the
    // w row.
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w of 0 has no finite quotient, so such a point gets depth 0.
    return w != 0.0f ? z / w : 0.0f;
}

int CalculateShadowCasterSortJobs(size_t count)
{
    if (count < 2)
        return 0;
    int log = 0;
    // Ends with floor(log2(count)): 100 items give 6 and so one job, 512 give 9 and so four.
    while ((count >> (log + 1)) != 0)
        ++log;
    // The upper limit must not exceed the number of slots in the context, since slot numbers are
    // checked against this result alone.
    return std::clamp(log - 5, 0, 4);
}

namespace
{
typedef ShadowCasterSortData Item;

inline bool KeyLess(const Item& a, const Item& b) { return a.key < b.key; }

// The index of the median of three items by key.
Item* MedianOf(Item* a, Item* b, Item* c)
{
    if (KeyLess(*a, *b))
    {
        if (KeyLess(*b, *c))
            return b;
        return KeyLess(*a, *c) ? c : a;
    }
    if (KeyLess(*a, *c))
        return a;
    return KeyLess(*b, *c) ? c : b;
}

void InsertionSortItems(Item* first, Item* last)
{
    for (Item* i = first + 1; i < last; ++i)
    {
        Item value = *i;
        Item* j = i;
        // The strict compare stops at an equal key, so equal items keep their order here.
        // Partitioning and heap sort don't keep it, so the whole sort is not stable.
        for (; j > first && value.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = value;
    }
}

// Restores the max-heap below start by lifting the larger child until no child exceeds its parent.
// Both subtrees must already be heaps, which is why HeapSortItems builds from the last parent
// backwards.
void SiftDown(Item* base, ptrdiff_t start, ptrdiff_t count)
{
    ptrdiff_t root = start;
    for (;;)
    {
        ptrdiff_t child = root * 2 + 1;
        if (child >= count)
            return;
        if (child + 1 < count && KeyLess(base[child], base[child + 1]))
            ++child;
        if (!KeyLess(base[root], base[child]))
            return;
        std::swap(base[root], base[child]);
        root = child;
    }
}

// The fallback for ranges that keep partitioning badly: its cost stays in the order of n log n
// whatever the key order, where quicksort could turn quadratic.
void HeapSortItems(Item* first, Item* last)
{
    const ptrdiff_t count = last - first;
    for (ptrdiff_t start = count / 2 - 1; start >= 0; --start)
        SiftDown(first, start, count);
    for (ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end);
    }
}

// Moves the pivot (a median) to the first item and partitions the rest around its key: [first,
// cut) holds keys up to the pivot's, [cut, last) keys from it on; both parts are non-empty.
Item* PartitionItems(Item* first, Item* last)
{
    const ptrdiff_t count = last - first;
    Item* middle = first + count / 2;
    Item* pivot;
    // Above 64 items the pivot is the median of three medians, taken from nine items at the front,
    // middle and back, which makes lopsided cuts rarer. For 65 items the step is 8.
    if (count > 64)
    {
        const ptrdiff_t step = count / 8;
        Item* a = MedianOf(first, first + step, first + 2 * step);
        Item* b = MedianOf(middle - step, middle, middle + step);
        Item* c = MedianOf(last - 1 - 2 * step, last - 1 - step, last - 1);
        pivot = MedianOf(a, b, c);
    }
    else
        pivot = MedianOf(first, middle, last - 1);
    std::swap(*first, *pivot);
    const uint64_t key = first->key;
    // A median leaves an item of at least the pivot's key on the right and the pivot itself on
    // the left, so neither scan runs off the range.
    Item* lo = first + 1;
    Item* hi = last;
    for (;;)
    {
        // Both scans stop at keys equal to the pivot's. A run of equal keys is therefore swapped
        // about but cut near its middle, not into one item and the rest.
        while (lo->key < key)
            ++lo;
        --hi;
        while (key < hi->key)
            --hi;
        if (!(lo < hi))
            return lo;
        std::swap(*lo, *hi);
        ++lo;
    }
}
}

void ParallelSortShadowCasterKeys(ShadowCasterSortContext& context, ShadowCasterSortData* first, ShadowCasterSortData* last, int64_t budget)
{
    // Each round leaves about three quarters of the budget (1000, 750, 562), so a range that
    // splits badly runs out of it and ends in the heap sort below.
    while (last - first > 31 && budget >= 1)
    {
        Item* cut = PartitionItems(first, last);
        context.partitions.fetch_add(1, std::memory_order_relaxed);
        budget = budget / 4 + budget / 2;
        Item* smallFirst;
        Item* smallLast;
        // The smaller part now (the right one on a tie), the loop goes on with the larger.
        if (cut - first < last - cut)
        {
            smallFirst = first;
            smallLast = cut;
            first = cut;
        }
        else
        {
            smallFirst = cut;
            smallLast = last;
            last = cut;
        }
        const ptrdiff_t smallCount = smallLast - smallFirst;
        // Too few items to spend a slot on; the call goes straight to its insertion sort.
        if (smallCount < 32)
        {
            ParallelSortShadowCasterKeys(context, smallFirst, smallLast, budget);
            continue;
        }
        // The counter starts at -1, so the first taker gets slot 0. The increment is atomic
        // because running sub-jobs split their own ranges and ask for slots at the same time.
        const int32_t slot = context.jobCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (slot < context.maxSubJobs)
        {
            // The job's arguments sit in the shared context, not on this stack, since this call
            // may return before the job starts.
            ShadowCasterSortSlot& s = context.slots[slot];
            s.context = &context;
            s.first = smallFirst;
            s.last = smallLast;
            // The range starts over with its own item count as budget.
            s.budget = smallCount;
            ScheduleJob(s.fence, &ShadowCasterSplitJobFunc, &s);
        }
        else
        {
            // All slots are taken. Setting the counter back to the limit keeps it from climbing
            // with each further try, and the next number handed out is still past the limit.
            context.jobCounter.store(context.maxSubJobs, std::memory_order_seq_cst);
            ParallelSortShadowCasterKeys(context, smallFirst, smallLast, budget);
        }
    }
    // More than 31 items left at this point means the budget ran out.
    if (last - first > 31)
        HeapSortItems(first, last);
    else if (last - first >= 2)
        InsertionSortItems(first, last);
}

void ShadowCasterSplitJobFunc(void* slot)
{
    ShadowCasterSortSlot& s = *static_cast<ShadowCasterSortSlot*>(slot);
    ParallelSortShadowCasterKeys(*s.context, s.first, s.last, s.budget);
}

void ShadowCasterSortCleanupFunc(void* context)
{
    ShadowCasterSortContext* c = static_cast<ShadowCasterSortContext*>(context);
    // In slot order: a slot is filled only by the main sort or by an earlier slot's job, which
    // has finished by the time its own fence is waited for.
    for (ShadowCasterSortSlot& slot : c->slots)
        SyncJobFence(slot.fence);
    // Read after the last fence, when the total is final, and before the context is destroyed.
    if (c->partitionsOut != nullptr)
        *c->partitionsOut = c->partitions.load();
    c->~ShadowCasterSortContext();
    FreeLabelled(c, kMemTempJobAlloc);
}

void SortShadowCasterItems(ShadowCasterSortData* items, size_t count, int32_t* partitions)
{
    void* memory = AllocateLabelled(sizeof(ShadowCasterSortContext), alignof(ShadowCasterSortContext), kMemTempJobAlloc, 0, __FILE__, __LINE__);
    ShadowCasterSortContext* context = new (memory) ShadowCasterSortContext();
    context->maxSubJobs = CalculateShadowCasterSortJobs(count);
    // The clean-up waits for each slot, also those that get no range, so the fences must start out
    // cleared.
    for (ShadowCasterSortSlot& slot : context->slots)
        slot.fence.Clear();
    context->partitionsOut = partitions;
    // The clean-up job is scheduled after this returns, when this thread has filled all the slots
    // it is going to.
    ParallelSortShadowCasterKeys(*context, items, items + count, static_cast<int64_t>(count));
    JobFence cleanup;
    ScheduleJob(cleanup, &ShadowCasterSortCleanupFunc, context);
    SyncJobFence(cleanup);
}

bool IsSameLODFadeStep(float a, float b)
{
    if ((a < 0.0f) != (b < 0.0f))
        return false;
    // Fades 0.50 and 0.55 both fall in step 8 and match, while 0.49 falls in step 7.
    if (a >= 0.0f)
        return std::floor(a * 16.0f) == std::floor(b * 16.0f);
    return std::fabs(a - b) <= 1e-6f;
}

namespace
{
// At 24 bytes an item this is 83 items; longer lists go to the heap.
constexpr size_t kStackSortItems = 2000 / sizeof(ShadowCasterSortData);

int ShadowBiasIndex()
{
    static int index = -1;
    // The lookup is repeated on each call until it yields an index, which is then kept.
    if (index < 0)
    {
        InitBuiltinParamNames();
        FindBuiltinVectorParam("palvo_LightShadowBias", &index);
    }
    return index;
}
}

void RenderShadowCasters(int bit, const ShadowCullData& camera, ShaderKeywordSet& keywords, const ShadowCasterData* casters, size_t casterCount,
                         const ShadowCasterPartData* parts, const RenderNodeQueue& nodes)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    const int32_t wanted = 1 << bit;
    size_t count = 0;
    // This counting pass uses the same mask test and part ranges as the filling pass below, so the
    // array has exactly the room needed. The two must change together.
    for (size_t c = 0; c < casterCount; ++c)
        if ((casters[c].mask & wanted) != 0)
            count += static_cast<size_t>(casters[c].endPart - casters[c].firstPart);
    ShadowCasterSortData stackItems[kStackSortItems];
    dynamic_array<ShadowCasterSortData> heapItems(kMemTempAlloc);
    ShadowCasterSortData* items = stackItems;
    if (count > kStackSortItems)
    {
        heapItems.resize_uninitialized(count);
        items = heapItems.data();
    }
    size_t n = 0;
    for (size_t c = 0; c < casterCount; ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if ((caster.mask & wanted) == 0)
            continue;
        const RenderNode& node = nodes.GetNode(static_cast<uint32_t>(caster.nodeIndex));
        const bool twoSided = (node.flags & kRenderNodeTwoSidedShadows) != 0;
        const float depth = CalculateShadowCasterDepth(camera.shadowWorldToClip, caster.worldBounds->m_Center);
        for (int64_t p = caster.firstPart; p < caster.endPart; ++p)
        {
            const ShadowCasterPartData& part = parts[static_cast<size_t>(p)];
            // Render nodes carry no sort group of their own here: 0.
            items[n++] = ShadowCasterSortData{MakeShadowCasterSortKey(depth, 0, part.material->shadowCasterHash, twoSided), static_cast<int32_t>(c), p};
        }
    }
    SortShadowCasterItems(items, n);
    device.GetFrameStats().GetClientStats().shadowCasters += static_cast<int32_t>(n);
    if (n == 0)
        return;

    // Device state changes start after the empty case has returned, so that exit has nothing to
    // restore.
    device.SetGlobalDepthBias(1.0f, 1.0f);
    SetLODFade(device, keywords, 0.0f);
    DrawCallBatcher batcher;
    batcher.SetRenderNodeQueue(&nodes);
    GlobalShaderState& state = GetGlobalShaderState();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int biasIndex = ShadowBiasIndex();
    bool haveSetup = false;
    uint64_t lastKey = 0;
    int32_t lastBatchKey = -1;
    float lastFade = 0.0f;
    int forcedCull = -1;
    const VertexChannelBindings* channels = nullptr;
    for (size_t i = 0; i < n; ++i)
    {
        const ShadowCasterSortData& item = items[i];
        const ShadowCasterData& caster = casters[static_cast<size_t>(item.casterIndex)];
        const ShadowCasterPartData& part = parts[static_cast<size_t>(item.partIndex)];
        const RenderNode& node = nodes.GetNode(static_cast<uint32_t>(caster.nodeIndex));
        int32_t batchKey = node.rendererKind;
        bool twoSided = (node.flags & kRenderNodeTwoSidedShadows) != 0;
        // A live renderer has the last word over what its node recorded: its transform is updated,
        // and its kind and two-sidedness are read afresh.
        if (node.renderer != nullptr)
        {
            node.renderer->UpdateTransformInfo();
            batchKey = node.renderer->GetRendererKind();
            twoSided = node.renderer->GetCastShadows() == 2;
        }
        const float fade = caster.lodFade;
        // The shift leaves the material and two-sided bits, so a new depth or sort group causes no
        // set-up. The fade is compared with the one last set up, not the previous item's, so small
        // differences can't add up unnoticed.
        if (haveSetup && (item.key >> 32) == (lastKey >> 32) && batchKey == lastBatchKey && IsSameLODFadeStep(fade, lastFade))
        {
            // When the shader rules out batching at this fade, what is collected so far is drawn
            // first, so this part doesn't merge with it.
            if (part.shader->GetDisableBatching(fade))
                batcher.Flush();
        }
        else
        {
            // Collected nodes depend on the state they were added under, so they are drawn before
            // the fade, cull mode or pass changes.
            batcher.Flush();
            SetLODFade(device, keywords, fade);
            const int cull = twoSided ? 0 : -1;
            if (cull != forcedCull)
            {
                device.SetForceCullMode(cull);
                forcedCull = cull;
            }
            const Vector4f bias = values.GetVector(biasIndex);
            // For batch keys 5 to 8 the z part of the bias, which holds the normal offset for
            // directional lights, is 0 while the pass is applied. The vector is put back
            // afterwards for the next set-up.
            if (batchKey >= 5 && batchKey <= 8)
                values.GetVector(biasIndex).z = 0.0f;
            const ShaderKeywordSet saved = state.keywords;
            // The material's keywords join the given ones for ApplyPass alone; the global set is
            // restored right after it.
            state.keywords = keywords | part.material->keywords;
            int passIndex = 0;
            VozoreVar::Pass* pass = part.shader->GetShadowCasterPassToUse(part.subShaderIndex, passIndex);
            device.AddSetPassCall();
            channels = pass != nullptr ? pass->ApplyPass(static_cast<int32_t>(part.material->stateHash), &part.material->properties, state,
                                                         part.shader, passIndex)
                                       : nullptr;
            state.keywords = saved;
            values.GetVector(biasIndex) = bias;
            // Set even when no pass was found: the following parts of the same group then skip the
            // set-up, and the null channels keep them from being drawn.
            haveSetup = true;
            lastKey = item.key;
            lastBatchKey = batchKey;
            lastFade = fade;
        }
        if (channels != nullptr)
            batcher.AddNode(static_cast<uint32_t>(caster.nodeIndex), part.subMeshIndex, *channels);
    }
    batcher.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
}
