// Blend tree weights: the node kinds as pure functions and whole trees with their listed leaves
// and blended duration (values worked out by hand).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Runtime/Animation/Dezedaz/BlendTree.h"
#include "Runtime/Animation/Dezedaz/Controller.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/DezedazTestSupport.h"

namespace blend_tree_tests
{
using namespace dezedaz;

// Allocates count objects with an alignment of at least 8 and default-constructs each one. Nothing
// is freed singly, as the memory belongs to the arena.
template<class T>
T* Carve(memory::Allocator& arena, size_t count = 1)
{
    T* data = static_cast<T*>(arena.Allocate(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T)));
    for (size_t i = 0; i < count; ++i)
        new (data + i) T();
    return data;
}

// Sets count and pointer together so they can't disagree. The values are copied into the arena
// because an initializer list does not outlive the call, and an empty list gives count 0 and a
// null pointer.
template<class T>
void Fill(memory::Allocator& arena, uint32_t& count, OffsetPtr<T>& pointer, std::initializer_list<T> values)
{
    count = static_cast<uint32_t>(values.size());
    T* data = Carve<T>(arena, values.size());
    std::copy(values.begin(), values.end(), data);
    pointer.Set(values.size() == 0 ? nullptr : data);
}

// A tree in one arena; float parameters with ids 1.. and their values.
class TreeBuilder
{
public:
    explicit TreeBuilder(uint32_t parameterCount = 4)
    {
        parameters = Carve<ValueArrayConstant>(arena);
        InitValueArrayConstant(parameters, kFloatType, parameterCount, arena);
        // Parameter i gets ID i + 1, so the default builder knows the IDs 1 to 4 and any other ID
        // is unknown to the tree.
        for (uint32_t i = 0; i < parameterCount; ++i)
            parameters->m_ValueArray[i].m_ID = i + 1;
        values = CreateValueArray(parameters, arena);
        input.parameters = parameters;
        input.values = values;
    }

    // The ID must lie between 1 and the parameter count, as it is turned straight into an index.
    void Set(uint32_t id, float value) { values->m_FloatValues[id - 1] = value; }

    // A node's index is its place in the order of creation, whatever its kind. The first node made
    // is the root, and the indices given to Children count from there.
    BlendTreeNodeConstant* Leaf(int32_t clipIndex, float durationFactor = 1.0f, float cycleOffset = 0.0f, bool mirror = false)
    {
        BlendTreeNodeConstant* node = Add();
        node->clipIndex = clipIndex;
        node->durationFactor = durationFactor;
        node->cycleOffset = cycleOffset;
        node->mirror = mirror ? 1 : 0;
        return node;
    }
    // There is one threshold per child, in ascending order and in the order in which Children
    // lists them.
    BlendTreeNodeConstant* Blend1d(uint32_t parameter, std::initializer_list<float> thresholds)
    {
        BlendTreeNodeConstant* node = Add();
        node->blendType = kBlend1d;
        node->blendParameter = parameter;
        Blend1dConstant* data = Carve<Blend1dConstant>(arena);
        Fill(arena, data->thresholdCount, data->thresholds, thresholds);
        node->blend1dData.Set(data);
        return node;
    }
    // Each child takes its weight from its own parameter, matched by position with the list given
    // to Children.
    BlendTreeNodeConstant* Direct(std::initializer_list<uint32_t> childParameters, bool normalize)
    {
        BlendTreeNodeConstant* node = Add();
        node->blendType = kBlendDirect;
        BlendDirectConstant* data = Carve<BlendDirectConstant>(arena);
        Fill(arena, data->childParameterCount, data->childParameters, childParameters);
        data->normalize = normalize ? 1 : 0;
        node->blendDirectData.Set(data);
        return node;
    }
    static void Children(BlendTreeNodeConstant* node, memory::Allocator& arena, std::initializer_list<uint32_t> indices)
    {
        Fill(arena, node->childCount, node->childIndices, indices);
    }
    void Children(BlendTreeNodeConstant* node, std::initializer_list<uint32_t> indices) { Children(node, arena, indices); }

    // The tree and records sized for it; clip index i of the clip set is clips[i].
    void Evaluate(std::vector<AnimationClip*> clips = {})
    {
        // The tree is assembled anew from the nodes on each call, while output and workspace are
        // kept. A second call thus shows whether old results are overwritten. Both are sized at
        // the first call, so all nodes must be added before it.
        tree = Carve<BlendTreeConstant>(arena);
        tree->nodeCount = static_cast<uint32_t>(nodes.size());
        // The extra entry keeps the allocation from being empty for a tree without nodes, whose
        // node list is then set to null.
        OffsetPtr<BlendTreeNodeConstant>* list = Carve<OffsetPtr<BlendTreeNodeConstant>>(arena, nodes.size() + 1);
        for (size_t i = 0; i < nodes.size(); ++i)
            list[i].Set(nodes[i]);
        tree->nodeList.Set(nodes.empty() ? nullptr : list);
        const uint32_t size = std::max<uint32_t>(1, tree->nodeCount);
        if (output == nullptr)
        {
            output = CreateBlendTreeOutput(size, arena);
            workspace = CreateBlendTreeWorkspace(size, arena);
        }
        // With no clips given the set is empty. That is enough for tests that look only at weights
        // and indices.
        ControllerClipSet* set = CreateControllerClipSet(static_cast<uint32_t>(clips.size()), 0, 0, arena);
        for (size_t i = 0; i < clips.size(); ++i)
            set->clipEntries[i].clip = clips[i];
        EvaluateBlendTree(*tree, input, *output, *workspace, set);
    }
    // The listed records, up to the end mark.
    std::vector<BlendingClip> Listed() const
    {
        std::vector<BlendingClip> listed;
        // The capacity is tested first, because a full list has no end mark and reading on would
        // leave the array.
        for (uint32_t i = 0; i < output->capacity && output->clips[i].clipIndex != -1; ++i)
            listed.push_back(output->clips[i]);
        return listed;
    }

    ImageArena arena{1 << 16};
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    BlendTreeInput input;
    BlendTreeConstant* tree = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;

private:
    BlendTreeNodeConstant* Add()
    {
        // The nodes live in the arena and the vector holds only pointers, so a node returned
        // earlier stays valid as more are added.
        nodes.push_back(Carve<BlendTreeNodeConstant>(arena));
        return nodes.back();
    }
    std::vector<BlendTreeNodeConstant*> nodes;
};

struct Blend2d
{
    ImageArena arena{1 << 12};
    Blend2dConstant data;
    explicit Blend2d(std::initializer_list<Vector2f> positions) { Fill(arena, data.positionCount, data.positions, positions); }
};

TEST(BlendTreeWeights, OneDimensionalClampsAndSharesBetweenNeighbours)
{
    ImageArena arena(1 << 12);
    Blend1dConstant data;
    // The repeated threshold 1 makes two children share one position.
    Fill(arena, data.thresholdCount, data.thresholds, {0.0f, 1.0f, 1.0f, 3.0f});
    struct Case
    {
        float x;
        float expected[4];
    } cases[] = {
        {-2.0f, {1, 0, 0, 0}},     // below the first threshold
        {5.0f, {0, 0, 0, 1}},      // above the last
        {0.25f, {0.75f, 0.25f, 0, 0}},
        {1.0f, {0, 1, 1, 0}},      // equal neighbours both get all
        {2.5f, {0, 0, 0.25f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        // The filler of -1 makes a child that the function skips fail the comparison. The same
        // holds for the weights in the tests below.
        float weights[4] = {-1, -1, -1, -1};
        // At 2.5, between 1 and 3, the upper child gets (2.5 - 1) / 2 = 0.75 and the lower one the
        // rest. At exactly 1 both equal children get 1, so the weights then sum to 2.
        Blend1dWeights(data, weights, c.x);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(weights[i], c.expected[i]) << "x " << c.x << " child " << i;
    }
}

TEST(BlendTreeWeights, SimpleDirectionalCentreSidesAndDoubleCentre)
{
    struct Case
    {
        std::vector<Vector2f> positions;
        Vector2f input;
        std::vector<float> expected;
    } cases[] = {
        {{{1, 0}, {0, 0}}, {0, 0}, {0, 1}},                              // the child at the centre
        {{{1, 0}, {0, 1}}, {0, 0}, {0.5f, 0.5f}},                        // no centre child: equal shares
        {{{0, 0}, {0, 0}, {1, 0}}, {0.5f, 0.5f}, {0, 0, 0}},             // two centres: nobody
        {{{0, 0}, {1, 0}, {0, 1}}, {0.5f, 0.5f}, {0, 0.5f, 0.5f}},       // between the two sides
        {{{0, 0}, {1, 0}, {0, 1}}, {0.25f, 0.25f}, {0.5f, 0.25f, 0.25f}},
        {{{0, 0}, {1, 0}, {0, 1}}, {2, 2}, {0, 0.5f, 0.5f}},             // outside: the sides rescaled
        {{{0, 0}, {1, 0}}, {1, 0}, {1, 0}},                              // one side only: the centre
        {{{1, 0}, {2, 0}}, {1, 0}, {0.5f, 0.5f}},                        // one side, no centre: equal
    };
    // For (0.25, 0.25) each side gets 0.25 and the centre takes the remaining 0.5. For (2, 2) the
    // sides come to 2 each, so they are divided by their sum of 4 and the centre gets nothing.
    for (const Case& c : cases)
    {
        ImageArena arena(1 << 12);
        Blend2dConstant data;
        // Filled in by hand, as Fill takes an initializer list and the positions here are a
        // vector.
        data.positionCount = static_cast<uint32_t>(c.positions.size());
        Vector2f* p = Carve<Vector2f>(arena, c.positions.size());
        std::copy(c.positions.begin(), c.positions.end(), p);
        data.positions.Set(p);
        std::vector<float> weights(c.positions.size(), -1.0f);
        Blend2dSimpleDirectionalWeights(data, weights.data(), c.input.x, c.input.y);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_FLOAT_EQ(weights[i], c.expected[i]) << "input " << c.input.x << "," << c.input.y << " child " << i;
    }
}

TEST(BlendTreeWeights, FreeformCartesianWithoutAnyBandSharesEqually)
{
    // Pair vectors that both point the same way leave the input outside both bands.
    ImageArena arena(1 << 12);
    Blend2dConstant data;
    Fill(arena, data.positionCount, data.positions, {Vector2f(0, 0), Vector2f(1, 0)});
    // The table covers ordered pairs of the two positions. Entries 0 and 3 pair a position with
    // itself, and entries 1 and 2 are the two real pairs.
    Fill(arena, data.pairVectorCount, data.pairVectors, {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 0), Vector2f(0, 0)});
    Fill(arena, data.pairAverageMagnitudeInverseCount, data.pairAverageMagnitudeInverses, {0.0f, 1.0f, 1.0f, 0.0f});
    uint32_t* one = Carve<uint32_t>(arena);
    uint32_t* zero = Carve<uint32_t>(arena);
    *one = 1;
    *zero = 0;
    Blend2dNeighbourList* lists = Carve<Blend2dNeighbourList>(arena, 2);
    // Each position names the other as its only neighbour.
    lists[0].neighbourCount = 1;
    lists[0].neighbours.Set(one);
    lists[1].neighbourCount = 1;
    lists[1].neighbours.Set(zero);
    data.neighbourListCount = 2;
    data.neighbourLists.Set(lists);
    // The function needs working space of one vector per position.
    Vector2f scratch[2];
    float weights[2] = {-1, -1};
    Blend2dFreeformCartesianWeights(data, weights, scratch, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);

    // Inside the band between them (the pair vectors as a sound tree has them).
    data.pairVectors[1] = Vector2f(-1, 0);
    Blend2dFreeformCartesianWeights(data, weights, scratch, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(weights[0], 0.75f);
    EXPECT_FLOAT_EQ(weights[1], 0.25f);
}

class BlendTrees : public AnimationTest
{
protected:
    AnimationClip* ClipOfLength(float length)
    {
        AnimationClip* clip = NewClip("leaf");
        clip->m_MuscleClipSize = 1024;
        ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
        // The clip starts at 0.5 rather than 0, so a duration read from the stop time alone would
        // be off by half a second.
        muscle->m_StartTime = 0.5f;
        muscle->m_StopTime = 0.5f + length;
        return clip;
    }
};

TEST_F(BlendTrees, WithoutNodesOrWeightNothingIsListedAndTheDurationIsOne)
{
    TreeBuilder empty;
    empty.Evaluate();
    EXPECT_TRUE(empty.Listed().empty());
    EXPECT_FLOAT_EQ(empty.output->blendedDuration, 1.0f);

    TreeBuilder unweighted;
    // Parameters 1 and 2 are never set, so both leaves weigh 0. The duration must then fall back
    // to 1, not to the clip's 2 or to 0.
    BlendTreeNodeConstant* root = unweighted.Direct({1, 2}, false);
    unweighted.Children(root, {1, 2});
    unweighted.Leaf(0);
    unweighted.Leaf(0);
    unweighted.Evaluate({ClipOfLength(2.0f)});
    EXPECT_TRUE(unweighted.Listed().empty());
    EXPECT_FLOAT_EQ(unweighted.output->blendedDuration, 1.0f);
}

TEST_F(BlendTrees, DirectNodesClampNegativesAndNormaliseSumsAboveOne)
{
    struct Case
    {
        float a, b;
        bool normalize;
        float expected[2];
    } cases[] = {
        {0.8f, 0.6f, true, {0.5714286f, 0.4285714f}},
        {-0.5f, 0.6f, true, {0.0f, 0.6f}},  // the sum read is 0.1: no normalisation
        {0.8f, 0.6f, false, {0.8f, 0.6f}},
    };
    for (const Case& c : cases)
    {
        TreeBuilder tree;
        BlendTreeNodeConstant* root = tree.Direct({1, 2}, c.normalize);
        tree.Children(root, {1, 2});
        tree.Leaf(0);
        tree.Leaf(1);
        tree.Set(1, c.a);
        tree.Set(2, c.b);
        // 0.8 and 0.6 sum to 1.4, so normalising gives 0.8 / 1.4 = 0.5714286 and 0.6 / 1.4 =
        // 0.4285714.
        tree.Evaluate();
        // The leaves are nodes 1 and 2, as the root took index 0.
        EXPECT_NEAR(tree.workspace->nodeWeights[1], c.expected[0], 1e-6f) << c.a << "," << c.b;
        EXPECT_NEAR(tree.workspace->nodeWeights[2], c.expected[1], 1e-6f) << c.a << "," << c.b;
    }
}

TEST_F(BlendTrees, ListedLeavesCarryTheirRecordAndTheBlendedDuration)
{
    AnimationClip* two = ClipOfLength(2.0f);
    struct Case
    {
        float a, b;
        float factorB;
        float duration;
    } cases[] = {
        {0.25f, 0.25f, 1.0f, 2.0f},  // (0.5 + 0.5) / 0.5
        {1.0f, 1.0f, 1.0f, 4.0f},    // sum of 2: no division
        {0.5f, 0.5f, 0.0f, 1.0f},    // a factor of 0 adds nothing
        {0.5f, 0.5f, 2.0f, 3.0f},    // 2 x 0.5 + 4 x 0.5
    };
    for (const Case& c : cases)
    {
        TreeBuilder tree;
        BlendTreeNodeConstant* root = tree.Direct({1, 2}, false);
        tree.Children(root, {1, 2});
        tree.Leaf(0, 1.0f, 0.25f, true);
        // The factor stretches this leaf's share of the duration: with 2, its clip of length 2
        // counts as 4. A weight sum below 1 is divided out, while a sum of 2 is not.
        tree.Leaf(1, c.factorB);
        tree.Set(1, c.a);
        tree.Set(2, c.b);
        tree.Evaluate({two, two});
        std::vector<BlendingClip> listed = tree.Listed();
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_FLOAT_EQ(listed[0].weight, c.a);
        EXPECT_EQ(listed[0].clipIndex, 0);
        EXPECT_FLOAT_EQ(listed[0].cycleOffset, 0.25f);
        EXPECT_EQ(listed[0].mirror, 1);
        EXPECT_EQ(listed[1].clipIndex, 1);
        // The time scale is the inverse of the factor, so 2 gives 0.5. A factor of 0 has no
        // inverse and gives 1, and the leaf is still listed.
        EXPECT_FLOAT_EQ(listed[1].timeScale, c.factorB == 0.0f ? 1.0f : 1.0f / c.factorB);
        EXPECT_EQ(listed[1].leafIndex, 1u);
        EXPECT_FLOAT_EQ(tree.output->blendedDuration, c.duration) << c.a << " factor " << c.factorB;
    }
}

TEST_F(BlendTrees, NestedWeightsMultiplyAndLeafIndicesCountUnweightedLeaves)
{
    // Root 1D over a leaf and a direct node; the direct node's first leaf gets nothing.
    TreeBuilder tree;
    // In order of creation the root is node 0, its leaf node 1, the direct node 2, and that node's
    // leaves 3 and 4.
    BlendTreeNodeConstant* root = tree.Blend1d(1, {0.0f, 1.0f});
    tree.Children(root, {1, 2});
    tree.Leaf(0);
    BlendTreeNodeConstant* direct = tree.Direct({2, 3}, false);
    tree.Children(direct, {3, 4});
    tree.Leaf(1);
    tree.Leaf(2);
    // At 0.75 the root gives its leaf 0.25 and the direct node 0.75. The direct node passes on
    // 0.75 x 0 and 0.75 x 0.5 = 0.375.
    tree.Set(1, 0.75f);
    tree.Set(2, 0.0f);
    tree.Set(3, 0.5f);
    tree.Evaluate();
    std::vector<BlendingClip> listed = tree.Listed();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_FLOAT_EQ(listed[0].weight, 0.25f);
    EXPECT_EQ(listed[0].leafIndex, 0u);
    EXPECT_FLOAT_EQ(listed[1].weight, 0.375f);
    EXPECT_EQ(listed[1].clipIndex, 2);
    // The unlisted leaf still uses up index 1, so a leaf keeps its index whatever the weights are.
    EXPECT_EQ(listed[1].leafIndex, 2u);

    // A second evaluation overwrites the list whole.
    tree.Set(1, -1.0f);
    tree.Evaluate();
    listed = tree.Listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_FLOAT_EQ(listed[0].weight, 1.0f);
    EXPECT_EQ(tree.output->clips[1].clipIndex, -1);
}

TEST_F(BlendTrees, ANodeWhoseParameterIsUnknownGivesItsChildrenNothing)
{
    // Node 1 leaves (1, 0) in the shared child weights; node 2 reads parameter 99, which is not there.
    TreeBuilder tree;
    BlendTreeNodeConstant* root = tree.Direct({1, 2}, false);
    tree.Children(root, {1, 2});
    BlendTreeNodeConstant* known = tree.Blend1d(3, {0.0f, 1.0f});
    tree.Children(known, {3, 4});
    BlendTreeNodeConstant* unknown = tree.Blend1d(99, {0.0f, 1.0f});
    tree.Children(unknown, {5, 6});
    // The leaves become nodes 3 to 6 with clips 0 to 3.
    for (int32_t clip = 0; clip < 4; ++clip)
        tree.Leaf(clip);
    tree.Set(1, 0.5f);
    tree.Set(2, 0.5f);
    // This puts node 1 below its first threshold, so its children get 1 and 0. If node 2 reused
    // those values, node 5 would get 0.5 x 1 = 0.5 instead of 0.
    tree.Set(3, -1.0f);
    tree.Evaluate();
    EXPECT_FLOAT_EQ(tree.workspace->nodeWeights[5], 0.0f);
    EXPECT_FLOAT_EQ(tree.workspace->nodeWeights[6], 0.0f);
    std::vector<BlendingClip> listed = tree.Listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].clipIndex, 0);
    EXPECT_FLOAT_EQ(listed[0].weight, 0.5f);
}
}  // namespace blend_tree_tests
