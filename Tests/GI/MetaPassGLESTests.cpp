// The meta pass on the GLES device of real headless contexts: a quad's material drawn over its
// system's UV area, dilated and halved into albedo or emission, read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/GI/GIGLESSupport.h"
#include "Tests/GI/GIScene.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// One ordinary pass and a META pass: the albedo min(colour, max) x 1 / boost or the emission
// colour by the fragment control, placed by the dynamic-lightmap scale-offset over uv set 2.
Shader* LoadMetaShader(bool withMeta)
{
    int type = kShaderGpuProgramGLES3;
    std::string head = "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
    // GLSL ES 1.00 has no in or out variables, so VIN and FRAG_COLOR bridge the two dialects and
    // the body below is shared. The head goes in front because #version must open the source.
    if (GetCurrentRendererKind() == kRendererOpenGLES2)
    {
        type = kShaderGpuProgramGLES;
        head = "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n";
    }
    // The vertex stage places the quad by uv set 2 and not by its position: uv x scale + offset
    // gives the point in the system's area. In the fragment stage control x picks albedo and y
    // emission; y is tested last and wins if both are set, and with neither the output stays 0.
    const std::string glsl = head +
        "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _Color;\nuniform vec4 _EmissionColor;\nuniform vec4 palvo_DynamicLightmapST;\n"
        "uniform vec4 palvo_MetaFragmentControl;\nuniform float palvo_MaxOutputValue;\nuniform float palvo_OneOverOutputBoost;\n"
        "#ifdef VERTEX\nVIN vec4 in_POSITION0;\nVIN vec2 in_TEXCOORD2;\n"
        "void main() { gl_Position = glstate_matrix_mvp * vec4(in_TEXCOORD2 * palvo_DynamicLightmapST.xy + palvo_DynamicLightmapST.zw, 0.0, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() {\n  vec4 c = vec4(0.0);\n"
        "  if (palvo_MetaFragmentControl.x > 0.5) c = vec4(min(_Color.rgb, vec3(palvo_MaxOutputValue)) * palvo_OneOverOutputBoost, 1.0);\n"
        "  if (palvo_MetaFragmentControl.y > 0.5) c = vec4(_EmissionColor.rgb, 1.0);\n  FRAG_COLOR = c;\n}\n#endif\n";
    // Record 0 carries both stages in one text, split by VERTEX and FRAGMENT. The fragment program
    // still needs an index, so it points at the empty record 1.
    std::vector<Bytes> records = {stored_shader::Record(type, glsl, {{0, 0}, {5, 5}}), stored_shader::Record(type, std::string())};
    const std::string programs = "Program \"vp\" { SubProgram \"gles \" { GpuProgramIndex 0 } SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                 "Program \"fp\" { SubProgram \"gles \" { GpuProgramIndex 1 } SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n";
    std::string text = "Shader \"Test/Meta\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) _EmissionColor (\"Emission\", Color) = (0, 0, 0, 1) }\n"
                       "SubShader { Pass { Cull Off\n" + programs + "}\n";
    // The Meta pass comes second and so is the last pass. Without it the shader keeps just the
    // untagged pass, which must not be taken for a meta pass.
    if (withMeta)
        text += "Pass { Tags { \"LightMode\" = \"Meta\" } Cull Off ZWrite Off\n" + programs + "}\n";
    text += "} }";
    return LoadStoredShader(text, stored_shader::Blob(records));
}

class GIMetaPassGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the pool is created.
        if (HasFatalFailure())
            return;
        CreateTempBufferPool();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the pool goes while the base fixture's device is still there.
        DestroyTempBufferPool();
        LightingGLESTest::TearDown();
    }
    // A quad whose uv set 2 covers the unit square, in one material.
    GIRendererEntry Quad(Material* material)
    {
        MeshRenderer* renderer = LightmapUVQuadRenderer();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        GIRendererEntry entry;
        entry.instanceID = renderer->GetInstanceID();
        return entry;
    }
    // Allows one step of 255 for rounding. Alpha is not compared.
    static void ExpectAll(const std::vector<uint8_t>& image, int r, int g, int b, const char* what)
    {
        for (size_t i = 0; i < image.size(); i += 4)
        {
            EXPECT_NEAR(image[i], r, 1) << what << " texel " << i / 4;
            EXPECT_NEAR(image[i + 1], g, 1) << what << " texel " << i / 4;
            EXPECT_NEAR(image[i + 2], b, 1) << what << " texel " << i / 4;
        }
    }
};
}  // namespace

TEST_F(GIMetaPassGLESTest, AQuadsAlbedoFillsItsSystemsTexels)
{
    // The sample shaders as the content tool bakes them; the lit one has no emission of its own.
    const struct
    {
        const char* shader;
        int emission[3];
    } table[] = {{"Sample/Realtime GI", {0, 255, 128}}, {"Sample/Lit Color", {0, 0, 0}}};
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.shader);
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader(row.shader, text, blob));
        Material* material = Material::CreateMaterial(LoadStoredShader(text, blob), 0);
        material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        material->SetColor(FastPropertyName::FromString("_EmissionColor"), ColorRGBAf(0.0f, 1.0f, 0.5f, 1.0f));
        // The last pass, whichever passes the device drops.
        ASSERT_EQ(FindMetaPass(*material), material->GetShader()->GetRuntimeShader()->GetActiveSubShader().GetPassCount() - 1);
        const std::vector<GIRendererEntry> entries = {Quad(material)};
        // Drawn at 8 x 8, halved to 4 x 4: red limited to 0.97.
        std::vector<uint8_t> albedo(4 * 4 * 4, 0xEE);
        // The output is half the drawn size, 4 x 4 texels of 4 bytes. It was filled with 0xEE
        // (238), which none of the expected values come near, so a texel left unwritten would
        // fail.
        ASSERT_TRUE(RenderMetaPassAlbedo(8, 8, entries, albedo.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
        // In bytes: 0.97 x 255 = 247.35 gives 247, 0.5 x 255 = 127.5 gives 128 and 0.25 x 255 =
        // 63.75 gives 64.
        ExpectAll(albedo, 247, 128, 64, "albedo");
        // Its emission, the material marked for realtime emission.
        material->SetLightmapFlags(1);
        std::vector<uint8_t> emission(4 * 4 * 4, 0xEE);
        ASSERT_TRUE(RenderMetaPassEmission(8, 8, entries, emission.data(), 1, 1, kGIMetaEmissionRealtime, true, nullptr));
        ExpectAll(emission, row.emission[0], row.emission[1], row.emission[2], "emission");
    }
}

TEST_F(GIMetaPassGLESTest, EmissionDrawsOnlyTheMaterialsItsFlagsName)
{
    const struct
    {
        // The rows fit one rule: bit 2 of flags accepts materials with bit 1, bit 4 accepts those
        // with bit 2, and bit 4 in the material shuts its emission off. So 6 (2 + 4) takes 1 and
        // 2, while 5 (4 + 1) and 6 (4 + 2) are dark.
        int flags;
        uint32_t lightmapFlags;
        bool emits;
    } table[] = {{2, 1, true}, {2, 2, false}, {6, 2, true}, {6, 1, true}, {6, 5, false}, {2, 5, false}, {6, 6, false}};
    Shader* shader = LoadMetaShader(true);
    for (const auto& row : table)
    {
        // The predicate is checked by itself first, then the drawing that should agree with it.
        EXPECT_EQ(MetaPassEmits(row.flags, row.lightmapFlags), row.emits) << row.flags << " / " << row.lightmapFlags;
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(FastPropertyName::FromString("_EmissionColor"), ColorRGBAf(0.0f, 1.0f, 0.5f, 1.0f));
        material->SetLightmapFlags(row.lightmapFlags);
        std::vector<uint8_t> emission(4 * 4 * 4, 0xEE);
        // Succeeds even when the material is left out: the image is then black, not the old 0xEE.
        ASSERT_TRUE(RenderMetaPassEmission(8, 8, {Quad(material)}, emission.data(), 1, 1, row.flags, true, nullptr));
        if (row.emits)
            ExpectAll(emission, 0, 255, 128, "emission");
        else
            ExpectAll(emission, 0, 0, 0, "no emission");
    }
}

TEST_F(GIMetaPassGLESTest, AMaterialWithoutAMetaPassAndNoDefaultLeavesTheAlbedoBlack)
{
    Material* material = Material::CreateMaterial(LoadMetaShader(false), 0);
    material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(FindMetaPass(*material), -1);
    std::vector<uint8_t> albedo(4 * 4 * 4, 0xEE);
    SetConsoleLogCallback(&RecordConsole);
    ClearConsoleLines();
    // The result is kept and asserted further down, so that a failure cannot leave the test with
    // the recording callback still installed.
    const bool rendered = RenderMetaPassAlbedo(8, 8, {Quad(material)}, albedo.data(), 1, 1, kGIMetaAlbedo, true, nullptr);
    SetConsoleLogCallback(nullptr);
    // ConsoleLines returns a copy taken under the lock, so clearing the shared list next does not
    // touch it.
    const std::vector<std::string> lines = ConsoleLines();
    ClearConsoleLines();
    ASSERT_TRUE(rendered);
    ExpectAll(albedo, 0, 0, 0, "no meta pass");
    // Once per draw: the pass and its wireframe repeat.
    const std::string line = "GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI.\n";
    // Compares the whole list, so an additional message fails the test just as a missing one does.
    EXPECT_EQ(lines, (std::vector<std::string>{line, line}));
}
