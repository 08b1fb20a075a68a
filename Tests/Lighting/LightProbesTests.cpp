// Light probes: the stored form, the probe-set lookup, the realtime share and the walk through
// the tetrahedralization with its outer cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
class LightProbesTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
    }
    LightProbes* Make(const char* name = "Probes")
    {
        LightProbes* p = NewObjectWithInstanceID<LightProbes>(kMemBaseObject);
        p->SetName(name);
        return p;
    }
};

// Little-endian words, or big-endian ones for a file of the other byte order.
struct ByteWriter
{
    bool swapped = false;
    Bytes bytes;
    void Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * (swapped ? 3 - i : i))));
    }
    void Raw(std::initializer_list<uint8_t> raw) { bytes.insert(bytes.end(), raw); }
};

const uint32_t kOne = 0x3F800000, kTwo = 0x40000000, kHalf = 0x3F000000, kMinusOne = 0xBF800000;

// Probes "P" at (0, 0, 0) and (1, 0, 0); one outer cell (0, 1, 1, -2) with e00 = 1 and e23 = 2;
// hull rays (0, 1, 0) and (0, 0, -1); probe set 01..10 at offset 0 of size 2; the kept map holds
// A0..AF -> 7; probe 0 has sh[0] = 1, probe 1 sh[26] = 0.5.
Bytes TwoProbeBytes(bool swapped)
{
    ByteWriter w;
    w.swapped = swapped;
    w.Word(1), w.Raw({'P', 0, 0, 0});
    w.Word(1);                                       // m_Tetrahedra
    w.Word(0), w.Word(1), w.Word(1), w.Word(0xFFFFFFFE);  // indices
    w.Word(0), w.Word(0), w.Word(0), w.Word(0);      // neighbors
    w.Word(kOne);
    for (int i = 0; i < 10; ++i)
        w.Word(0);
    w.Word(kTwo);
    w.Word(2);  // m_HullRays
    w.Word(0), w.Word(kOne), w.Word(0);
    w.Word(0), w.Word(0), w.Word(kMinusOne);
    w.Word(1);  // m_ProbeSets
    w.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    w.Word(0), w.Word(2);
    w.Word(2);  // m_Positions
    w.Word(0), w.Word(0), w.Word(0);
    w.Word(kOne), w.Word(0), w.Word(0);
    w.Word(1);  // the map
    w.Raw({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF});
    w.Word(7);
    w.Word(2);  // m_BakedCoefficients
    w.Word(kOne);
    for (int i = 0; i < 26; ++i)
        w.Word(0);
    for (int i = 0; i < 26; ++i)
        w.Word(0);
    w.Word(kHalf);
    return w.bytes;
}

void ExpectTwoProbes(const LightProbes& p)
{
    const LightProbeData& d = p.GetData();
    ASSERT_EQ(d.m_Tetrahedralization.m_Tetrahedra.size(), 1u);
    const Tetrahedron& t = d.m_Tetrahedralization.m_Tetrahedra[0];
    EXPECT_EQ(t.indices[2], 1);
    EXPECT_EQ(t.indices[3], -2);
    EXPECT_EQ(t.matrix.e[0][0], 1.0f);
    EXPECT_EQ(t.matrix.e[2][3], 2.0f);
    EXPECT_EQ(t.matrix.e[1][1], 0.0f);
    ASSERT_EQ(d.m_Tetrahedralization.m_HullRays.size(), 2u);
    EXPECT_EQ(d.m_Tetrahedralization.m_HullRays[1].z, -1.0f);
    ASSERT_EQ(d.m_ProbeSets.size(), 1u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d.m_ProbeSets[0].m_Hash.hash.bytes[i], i + 1);
    EXPECT_EQ(d.m_ProbeSets[0].m_Size, 2);
    EXPECT_EQ(p.GetProbeCount(), 2);
    EXPECT_EQ(d.m_Positions[1].x, 1.0f);
    ASSERT_EQ(d.m_NonTetrahedralizedProbeSetIndexMap.size(), 1u);
    EXPECT_EQ(d.m_NonTetrahedralizedProbeSetIndexMap[0].first.hash.bytes[0], 0xA0);
    EXPECT_EQ(d.m_NonTetrahedralizedProbeSetIndexMap[0].first.hash.bytes[15], 0xAF);
    EXPECT_EQ(d.m_NonTetrahedralizedProbeSetIndexMap[0].second, 7);
    ASSERT_EQ(p.GetBakedCoefficients().size(), 2u);
    EXPECT_EQ(p.GetBakedCoefficients()[0].sh[0], 1.0f);
    EXPECT_EQ(p.GetBakedCoefficients()[1].sh[26], 0.5f);
    EXPECT_EQ(p.GetBakedCoefficients()[1].sh[0], 0.0f);
}

Hash128 HashOf(uint8_t first)
{
    Hash128 h;
    h.bytes[0] = first;
    return h;
}

SphericalHarmonicsL2 Constant(float r, float g, float b)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.sh[0] = r, sh.sh[9] = g, sh.sh[18] = b;
    return sh;
}

// The unit-corner tetrahedron P0 = 0, P1 = x, P2 = y, P3 = z (cell 0) and its four outer cells:
// hull rays run from the centroid G = (0.25, 0.25, 0.25) through each probe, so an extruded face
// is the face scaled about G and the extrusion is linear in the point: the quadratic form with
// a = 0, b = 1 and c = 4x, 4y, 4z or 4 - 4(x + y + z). Probe k has red constant term k + 1.
void MakeUnitTetrahedron(LightProbeData& d, std::vector<SphericalHarmonicsL2>& sh)
{
    d.m_Positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    d.m_Tetrahedralization.m_HullRays = {Vector3f(-0.25f, -0.25f, -0.25f), Vector3f(0.75f, -0.25f, -0.25f),
                                          Vector3f(-0.25f, 0.75f, -0.25f), Vector3f(-0.25f, -0.25f, 0.75f)};
    Tetrahedron inner;
    inner.indices[0] = 0, inner.indices[1] = 1, inner.indices[2] = 2, inner.indices[3] = 3;
    inner.neighbors[0] = 1, inner.neighbors[1] = 2, inner.neighbors[2] = 3, inner.neighbors[3] = 4;
    // p - P3 = (dx, dy, dz): w0 = -dx - dy - dz, w1 = dx, w2 = dy.
    inner.matrix.e[0][0] = inner.matrix.e[0][1] = inner.matrix.e[0][2] = -1.0f;
    inner.matrix.e[1][0] = 1.0f;
    inner.matrix.e[2][1] = 1.0f;
    auto outer = [](int a, int b, int c, int na, int nb, int nc, Vector4f row2) {
        Tetrahedron t;
        t.indices[0] = a, t.indices[1] = b, t.indices[2] = c, t.indices[3] = -2;
        t.neighbors[0] = na, t.neighbors[1] = nb, t.neighbors[2] = nc, t.neighbors[3] = 0;
        t.matrix.e[1][3] = 1.0f;
        for (int i = 0; i < 4; ++i)
            t.matrix.e[2][i] = row2[i];
        return t;
    };
    d.m_Tetrahedralization.m_Tetrahedra = {inner,
                                           outer(1, 3, 2, 2, 4, 3, Vector4f(-4, -4, -4, 4)),  // x + y + z = 1
                                           outer(0, 2, 3, 1, 3, 4, Vector4f(4, 0, 0, 0)),     // x = 0
                                           outer(0, 3, 1, 1, 4, 2, Vector4f(0, 4, 0, 0)),     // y = 0
                                           outer(0, 1, 2, 1, 2, 3, Vector4f(0, 0, 4, 0))};    // z = 0
    sh = {Constant(1, 0, 0), Constant(2, 0, 0), Constant(3, 0, 0), Constant(4, 0, 0)};
}
}

TEST_F(LightProbesTest, StreamedBytesNativeAndSwapped)
{
    LightProbes* native = Make();
    ReadObjectStream<StreamedReadTransfer>(*native, TwoProbeBytes(false));
    ExpectTwoProbes(*native);
    EXPECT_EQ(WriteObjectStream(*native), TwoProbeBytes(false));

    // The other byte order: the same values, the hash bytes as they stand.
    LightProbes* swapped = Make();
    ReadObjectStream<StreamedReadSwappedTransfer>(*swapped, TwoProbeBytes(true));
    ExpectTwoProbes(*swapped);
    EXPECT_EQ(WriteObjectStream(*swapped), TwoProbeBytes(false));
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(LightProbesTest, TypeTree)
{
    LightProbes* p = Make();
    TypeTree tree;
    GenerateTypeTree(*p, tree, 0);
    typedef std::tuple<int, std::string, std::string> N;
    std::vector<N> nodes;
    for (const TypeTreeNode& node : tree.Nodes())
        nodes.emplace_back(node.level, node.type, node.name);
    std::vector<N> expected = {{0, "LightProbes", "Base"}, {1, "string", "m_Name"}, {2, "Array", "Array"},
                               {3, "int", "size"}, {3, "char", "data"}, {1, "LightProbeData", "m_Data"},
                               {2, "ProbeSetTetrahedralization", "m_Tetrahedralization"},
                               {3, "vector", "m_Tetrahedra"}, {4, "Array", "Array"}, {5, "int", "size"},
                               {5, "Tetrahedron", "data"}};
    for (const char* n : {"indices[0]", "indices[1]", "indices[2]", "indices[3]", "neighbors[0]", "neighbors[1]",
                          "neighbors[2]", "neighbors[3]"})
        expected.push_back({6, "int", n});
    expected.push_back({6, "Matrix3x4f", "matrix"});
    for (const char* n : {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23"})
        expected.push_back({7, "float", n});
    auto vector3 = [&](int level, const char* name) {
        expected.insert(expected.end(), {{level, "vector", name}, {level + 1, "Array", "Array"}, {level + 2, "int", "size"},
                                         {level + 2, "Vector3f", "data"}, {level + 3, "float", "x"},
                                         {level + 3, "float", "y"}, {level + 3, "float", "z"}});
    };
    auto hash = [&](int level, const char* name) {
        expected.push_back({level, "Hash128", name});
        for (int i = 0; i < 16; ++i)
            expected.push_back({level + 1, "UInt8", "bytes[" + std::to_string(i) + "]"});
    };
    vector3(3, "m_HullRays");
    expected.insert(expected.end(), {{2, "vector", "m_ProbeSets"}, {3, "Array", "Array"}, {4, "int", "size"},
                                     {4, "ProbeSetIndex", "data"}});
    hash(5, "m_Hash");
    expected.insert(expected.end(), {{5, "int", "m_Offset"}, {5, "int", "m_Size"}});
    vector3(2, "m_Positions");
    expected.insert(expected.end(), {{2, "map", "m_NonTetrahedralizedProbeSetIndexMap"}, {3, "Array", "Array"},
                                     {4, "int", "size"}, {4, "pair", "data"}});
    hash(5, "first");
    expected.insert(expected.end(), {{5, "int", "second"}, {1, "vector", "m_BakedCoefficients"}, {2, "Array", "Array"},
                                     {3, "int", "size"}, {3, "SphericalHarmonicsL2", "data"}});
    const char* shNames[] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
                             "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                             "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    for (const char* n : shNames)
        expected.push_back({4, "float", n});
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(tree.Nodes()[0].version, 1);
}

TEST_F(LightProbesTest, CheckedReadWithoutCoefficientsKeepsThemEmpty)
{
    // Only the positions are stored: the coefficients stay empty, which leaves the probes unusable.
    LightProbes* p = Make();
    const TypeTree stored = MakeStoredTree({{0, "LightProbes", "Base", -1, 0, false, 1},
                                            {1, "LightProbeData", "m_Data", -1, 0},
                                            {2, "vector", "m_Positions", -1, 0},
                                            {3, "Array", "Array", -1, 0, true},
                                            {4, "int", "size", 4, 0},
                                            {4, "Vector3f", "data", 12, 0},
                                            {5, "float", "x", 4, 0},
                                            {5, "float", "y", 4, 0},
                                            {5, "float", "z", 4, 0}});
    const Bytes bytes = {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(*p, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    ASSERT_EQ(p->GetProbeCount(), 1);
    EXPECT_EQ(p->GetData().m_Positions[0].z, 3.0f);
    EXPECT_TRUE(p->GetBakedCoefficients().empty());
    EXPECT_FALSE(p->IsDataUsable());
}

TEST_F(LightProbesTest, ProbeSetLookup)
{
    LightProbes* p = Make();
    EXPECT_EQ(p->GetProbeCount(), 0);
    EXPECT_EQ(p->GetProbeSetOffset(HashOf(1)), -1);

    LightProbeData d;
    auto set = [](Hash128 h, int offset) {
        ProbeSetIndex s;
        s.m_Hash.hash = h;
        s.m_Offset = offset;
        s.m_Size = 1;
        return s;
    };
    // Ordered by the first little-endian half: 0x0200 (bytes 00 02) sorts after 0x0001 (01 00).
    Hash128 high;
    high.bytes[1] = 2;
    Hash128 secondHalf;
    secondHalf.bytes[8] = 1;
    d.m_ProbeSets = {set(high, 30), set(HashOf(1), 10), set(secondHalf, 20), set(HashOf(5), 40), set(HashOf(5), 41)};
    p->SetData(d, {});
    // Nothing before the first rebuild.
    EXPECT_EQ(p->GetProbeSetOffset(HashOf(1)), -1);
    p->RebuildProbeSetLookup();
    EXPECT_EQ(p->GetProbeSetOffset(HashOf(1)), 10);
    EXPECT_EQ(p->GetProbeSetOffset(secondHalf), 20);
    EXPECT_EQ(p->GetProbeSetOffset(high), 30);
    const int32_t twin = p->GetProbeSetOffset(HashOf(5));
    EXPECT_TRUE(twin == 40 || twin == 41) << twin;
    EXPECT_EQ(p->GetProbeSetOffset(HashOf(2)), -1);
    EXPECT_TRUE(Hash128Less(secondHalf, HashOf(1)));
    EXPECT_TRUE(Hash128Less(HashOf(1), high));
}

TEST_F(LightProbesTest, RealtimeShareAttachesOnlyWithOneElementPerProbe)
{
    LightProbes* p = Make();
    LightProbeData d;
    std::vector<SphericalHarmonicsL2> sh;
    MakeUnitTetrahedron(d, sh);
    p->SetData(d, sh);

    RealtimeProbeSH element;
    element.channels[0] = Vector4f(1, 2, 3, 4);  // constant, x, y, z of red
    element.channels[2] = Vector4f(0.5f, 0, 0, 0);
    std::vector<RealtimeProbeSH> tooFew(3, element), right(4, element);
    SphericalHarmonicsL2 out;

    p->SetRealtimeProbeData(&tooFew);
    p->GetProbeCoefficients(1, out, 1.0f);
    EXPECT_EQ(out.sh[0], 2.0f);

    p->SetRealtimeProbeData(&right);
    p->GetProbeCoefficients(1, out, 0.5f);
    EXPECT_EQ(out.sh[0], 2.5f);  // 2 + 0.5 x 1
    EXPECT_EQ(out.sh[3], 1.0f);  // x
    EXPECT_EQ(out.sh[1], 1.5f);  // y
    EXPECT_EQ(out.sh[2], 2.0f);  // z
    EXPECT_EQ(out.sh[4], 0.0f);
    EXPECT_EQ(out.sh[18], 0.25f);
    // A later wrong count leaves the attached data in place.
    p->SetRealtimeProbeData(&tooFew);
    p->GetProbeCoefficients(1, out, 1.0f);
    EXPECT_EQ(out.sh[0], 3.0f);

    // Scale 0 is exactly the baked result, also through the interpolation.
    int32_t cell = -1;
    float weights[4], t;
    SphericalHarmonicsL2 blended;
    p->GetInterpolatedProbe(Vector3f(0.25f, 0.25f, 0.25f), cell, weights, t, blended, 0.0f);
    EXPECT_EQ(blended.sh[0], 2.5f);
    EXPECT_EQ(blended.sh[3], 0.0f);

    // A probe beyond the coefficients still gets its realtime term.
    p->SetData(d, {sh[0], sh[1], sh[2]});
    p->GetProbeCoefficients(3, out, 1.0f);
    EXPECT_EQ(out.sh[0], 1.0f);
    EXPECT_EQ(out.sh[3], 2.0f);

    p->SetRealtimeProbeData(nullptr);
    p->GetProbeCoefficients(1, out, 1.0f);
    EXPECT_EQ(out.sh[0], 2.0f);
}

TEST_F(LightProbesTest, WalkInsideAndOutsideTheHull)
{
    LightProbes* p = Make();
    LightProbeData d;
    std::vector<SphericalHarmonicsL2> sh;
    MakeUnitTetrahedron(d, sh);
    p->SetData(d, sh);
    ASSERT_TRUE(p->IsDataUsable());

    struct Case
    {
        Vector3f point;
        int32_t startCell;
        int32_t endCell, steps;
        float w0, w1, w2, w3;
        float extrusion;  // checked for outer cells only
        float red;
    };
    const Case cases[] = {
        // The centroid, from invalid cached cells: the walk starts at cell 0.
        {Vector3f(0.25f, 0.25f, 0.25f), -1, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f, 0, 2.5f},
        {Vector3f(0.25f, 0.25f, 0.25f), 5, 0, 0, 0.25f, 0.25f, 0.25f, 0.25f, 0, 2.5f},
        // At probe 1: its coefficients alone.
        {Vector3f(1, 0, 0), 0, 0, 0, 0, 1, 0, 0, 0, 2.0f},
        // Below the z = 0 face: w3 = -1 is the smallest, one move into cell 4, where the face
        // scaled by 5 about G, (-1,-1,-1) (4,-1,-1) (-1,4,-1), holds the point at (0.5, 0.25, 0.25).
        {Vector3f(0.25f, 0.25f, -1), 0, 4, 1, 0.5f, 0.25f, 0.25f, 0, 4, 1.75f},
        // The same from its own cell: no move.
        {Vector3f(0.25f, 0.25f, -1), 4, 4, 0, 0.5f, 0.25f, 0.25f, 0, 4, 1.75f},
        // Beyond x + y + z = 1 at (1, 1, 1): t = -(4 - 12) = 8; the face scaled by 9 about G
        // ((7,-2,-2) (-2,-2,7) (-2,7,-2) for probes 1, 3, 2) holds the point at a third each.
        {Vector3f(1, 1, 1), 0, 1, 1, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0, 8, 3.0f},
        // Behind cell 1's hull triangle (the centroid from cell 1): (0, 0, 0, -1) sends it home.
        {Vector3f(0.25f, 0.25f, 0.25f), 1, 0, 1, 0.25f, 0.25f, 0.25f, 0.25f, 0, 2.5f},
        // From one outer cell to its neighbour across the extruded edge: in cell 4 (t = 4) the
        // weights are (0.95, -0.2, 0.25), so across the edge of probes 0 and 2 into cell 2, where
        // t = 8 and the face (-2,-2,-2) (-2,7,-2) (-2,-2,7) holds it at (23, 9, 4) / 36.
        {Vector3f(-2, 0.25f, -1), 4, 2, 1, 23 / 36.0f, 0.25f, 4 / 36.0f, 0, 8, 66 / 36.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "(" << c.point.x << ", " << c.point.y << ", " << c.point.z << ") from "
                                          << c.startCell);
        int32_t cell = c.startCell, steps = -1;
        float w[4], t = 0;
        p->FindTetrahedron(c.point, cell, w, t, steps);
        EXPECT_EQ(cell, c.endCell);
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(w[0], c.w0, 1e-5f);
        EXPECT_NEAR(w[1], c.w1, 1e-5f);
        EXPECT_NEAR(w[2], c.w2, 1e-5f);
        EXPECT_NEAR(w[3], c.w3, 1e-5f);
        if (c.endCell != 0)
        {
            EXPECT_NEAR(t, c.extrusion, 1e-5f);
        }

        int32_t hint = c.startCell;
        SphericalHarmonicsL2 out;
        p->GetInterpolatedProbe(c.point, hint, w, t, out, 1.0f);
        EXPECT_EQ(hint, c.endCell);
        EXPECT_NEAR(out.sh[0], c.red, 1e-5f);
        EXPECT_EQ(out.sh[9], 0.0f);
    }

    // The outer cell's weights on their own: the inner side answers (0, 0, 0, -1) with s.
    float w[4], s = 0;
    p->GetOuterCellWeights(d.m_Tetrahedralization.m_Tetrahedra[4], Vector3f(0.25f, 0.25f, 0.5f), w, s);
    EXPECT_EQ(w[3], -1.0f);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_NEAR(s, -0.5f, 1e-6f);  // (P - P0) . (0, 0, -1)
}

TEST_F(LightProbesTest, WalkStopsSwingingAndWithinTheCellCount)
{
    // Cells whose weights always point away: w0 = -dx with the point at dx = 1.
    auto cell = [](int n0, int n1, int n2, int n3) {
        Tetrahedron t;
        t.indices[0] = 0, t.indices[1] = 0, t.indices[2] = 0, t.indices[3] = 0;
        t.neighbors[0] = n0, t.neighbors[1] = n1, t.neighbors[2] = n2, t.neighbors[3] = n3;
        t.matrix.e[0][0] = -1.0f;
        return t;
    };
    LightProbeData d;
    d.m_Positions = {Vector3f(0, 0, 0)};
    d.m_Tetrahedralization.m_HullRays = {Vector3f(0, 1, 0)};
    d.m_Tetrahedralization.m_Tetrahedra = {cell(1, 0, 0, 0), cell(0, 0, 0, 0), cell(0, 0, 0, 0)};
    LightProbes* p = Make();
    p->SetData(d, {Constant(1, 1, 1)});
    int32_t index = 0, steps = 0;
    float w[4], t;
    p->FindTetrahedron(Vector3f(1, 0, 0), index, w, t, steps);
    EXPECT_EQ(index, 0);  // 0 -> 1 -> 0: back where it was two moves earlier
    EXPECT_EQ(steps, 2);

    // A ring of three: the moves run out at 3, on the cell it moved to last.
    d.m_Tetrahedralization.m_Tetrahedra = {cell(1, 0, 0, 0), cell(2, 0, 0, 0), cell(0, 0, 0, 0)};
    p->SetData(d, {Constant(1, 1, 1)});
    index = 0;
    p->FindTetrahedron(Vector3f(1, 0, 0), index, w, t, steps);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(w[0], -1.0f);  // the weights of that cell
}

TEST_F(LightProbesTest, OuterCellRoots)
{
    struct Case
    {
        float a, b, c, root;
    };
    // Cubics t³ + a t² + b t + c.
    const Case cubics[] = {
        {-2, 1, -2, 2},   // (t - 2)(t² + 1): one real root
        {-6, 11, -6, 3},  // (t - 1)(t - 2)(t - 3): three, the largest taken
        {0, 0, -8, 2},    // B = 0, D = -4 < 0
        {0, 0, 8, -2},    // B = 0, D = 4: Cardano's w would be 0
        {3, 3, 1, -1},    // (t + 1)³: B = 0, D = 0
        {3, 3, 9, -3},    // (t + 1)³ + 8: B = 0, D = 4
    };
    for (const Case& c : cubics)
    {
        const float t = SolveOuterCellCubic(c.a, c.b, c.c);
        EXPECT_NEAR(t, c.root, 1e-4f) << c.a << " " << c.b << " " << c.c;
    }
    // Quadratics a t² + b t + c.
    const Case quadratics[] = {
        {1, -3, 2, 2},     // (t - 1)(t - 2): (√1 + 3) / 2
        {0, 2, -4, 2},     // linear
        {5e-6f, 2, -4, 2}, // |a| below 1e-5 counts as linear
        {0, 0, 3, 0},      // neither
        {1, 0, 1, 0},      // no real root
    };
    for (const Case& c : quadratics)
        EXPECT_NEAR(SolveOuterCellQuadratic(c.a, c.b, c.c), c.root, 1e-5f) << c.a << " " << c.b << " " << c.c;

    // A cubic outer cell: the polynomial t³ + 0 t² + 0 t + (8 - 8z) from the matrix rows; at
    // z = 2 the root is 2 (B = 0, D = -4), at z = 0 it is -2 (D = 4, the mended case).
    LightProbeData d;
    d.m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    d.m_Tetrahedralization.m_HullRays = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    Tetrahedron outer;
    outer.indices[0] = 0, outer.indices[1] = 1, outer.indices[2] = 2, outer.indices[3] = -1;
    outer.matrix.e[2][2] = -8.0f;
    outer.matrix.e[2][3] = 8.0f;
    d.m_Tetrahedralization.m_Tetrahedra = {outer};
    LightProbes* p = Make();
    p->SetData(d, {Constant(1, 0, 0), Constant(2, 0, 0), Constant(3, 0, 0)});
    float w[4], t = 0;
    p->GetOuterCellWeights(d.m_Tetrahedralization.m_Tetrahedra[0], Vector3f(0.25f, 0.25f, 2), w, t);
    EXPECT_NEAR(t, 2.0f, 1e-5f);
    EXPECT_NEAR(w[0], 0.5f, 1e-5f);
    EXPECT_NEAR(w[1], 0.25f, 1e-5f);
    EXPECT_NEAR(w[2], 0.25f, 1e-5f);
    p->GetOuterCellWeights(d.m_Tetrahedralization.m_Tetrahedra[0], Vector3f(0.25f, 0.25f, 0), w, t);
    EXPECT_NEAR(t, -2.0f, 1e-5f);
    EXPECT_FALSE(std::isnan(w[0]));
}

TEST_F(LightProbesTest, DamagedDataLightsNothing)
{
    LightProbeData good;
    std::vector<SphericalHarmonicsL2> sh;
    MakeUnitTetrahedron(good, sh);
    struct Case
    {
        const char* what;
        int cell, field, value;  // field 0-3 a corner, 4-7 a neighbour; -1: cut the arrays
        bool cutCoefficients, cutRays;
    };
    const Case cases[] = {
        {"probe 9 of 4", 0, 2, 9, false, false},
        {"an outer cell's corner -1", 3, 1, -1, false, false},
        {"cell 7 of 5", 2, 5, 7, false, false},
        {"neighbour -3", 0, 7, -3, false, false},
        {"fewer coefficients", 0, -1, 0, true, false},
        {"fewer hull rays", 0, -1, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoggedLines().clear();
        LightProbeData d = good;
        std::vector<SphericalHarmonicsL2> coefficients = sh;
        Tetrahedron& t = d.m_Tetrahedralization.m_Tetrahedra[c.cell];
        if (c.field >= 4)
            t.neighbors[c.field - 4] = c.value;
        else if (c.field >= 0)
            t.indices[c.field] = c.value;
        if (c.cutCoefficients)
            coefficients.pop_back();
        if (c.cutRays)
            d.m_Tetrahedralization.m_HullRays.pop_back();
        LightProbes* p = Make("Broken");
        p->SetData(d, coefficients);
        EXPECT_FALSE(p->IsDataUsable());
        int32_t cell = 2;
        float w[4] = {1, 1, 1, 1}, ext = 0;
        SphericalHarmonicsL2 out = Constant(9, 9, 9);
        p->GetInterpolatedProbe(Vector3f(0.25f, 0.25f, -1), cell, w, ext, out, 1.0f);
        EXPECT_EQ(cell, -1);
        EXPECT_EQ(out.sh[0], 0.0f);
        EXPECT_EQ(w[0], 0.0f);
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Light probes \"Broken\" are damaged (an index out of range, or "
                                                            "fewer coefficients or hull rays than positions): they give no light."});
    }

    // The same damage read from bytes: the error once, the arrays kept as stored.
    LoggedLines().clear();
    Bytes bytes = TwoProbeBytes(false);
    bytes[12 + 4] = 9;  // indices[1] = 9 of 2 probes
    LightProbes* read = Make();
    ReadObjectStream<StreamedReadTransfer>(*read, bytes);
    EXPECT_FALSE(read->IsDataUsable());
    EXPECT_EQ(LoggedErrors().size(), 1u);

    // No cells or no positions: zero light, cell -1, nothing said.
    LoggedLines().clear();
    LightProbes* empty = Make();
    int32_t cell = 3;
    float w[4] = {1, 1, 1, 1}, ext = 0;
    SphericalHarmonicsL2 out = Constant(1, 1, 1);
    empty->GetInterpolatedProbe(Vector3f(0, 0, 0), cell, w, ext, out, 1.0f);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(out.sh[0], 0.0f);
    EXPECT_EQ(w[3], 0.0f);
    EXPECT_TRUE(LoggedErrors().empty());
}
