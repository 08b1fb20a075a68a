// Animation bindings of renderers: material slots from object-reference curves, material
// properties into the renderer's own sheet, the attribute bits, and emission changes told to
// realtime GI, all through test doubles of the animation and GI interfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Shaders/RecordingShaderFixture.h"

namespace
{
// Green and blue differ from those in the gloss shader, so a read shows which material answered.
// It declares no _Gloss, which forces a search past this material.
const char* const kPlainShader = R"(Shader "Test/Plain" {
    Properties { _Color ("c", Color) = (1, 0.5, 0.25, 1) }
    SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "void main() {}" } }
        Program "fp" { SubProgram "gles3 " { "" } } } } })";
// The defaults are distinct per component, and the emission colour starts black with alpha 1, so a
// value taken from the material can be told from one in a renderer's sheet.
const char* const kGlossShader = R"(Shader "Test/Gloss" {
    Properties {
        _Color ("c", Color) = (0.2, 0.4, 0.6, 0.8)
        _Gloss ("g", Float) = 0.5
        _EmissionColor ("e", Color) = (0, 0, 0, 1)
    }
    SubShader { Pass {
        Program "vp" { SubProgram "gles3 " { "void main() {}" } }
        Program "fp" { SubProgram "gles3 " { "" } } } } })";

// The CRC-32 of the names, low 28 bits.
constexpr uint32_t kColorHash = 0x0DAF8B71u;
constexpr uint32_t kGlossHash = 0x09AC51CDu;
constexpr uint32_t kVecHash = 0x062A3DEAu;

struct Registration
{
    int32_t classID;
    int32_t kind;
    IAnimationBinding* binding;
};

// Keeps registrations in call order, which the registration test relies on when it indexes them.
// The binding pointers are borrowed.
class TestAnimation : public IAnimation
{
public:
    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override { registrations.push_back({classID, kind, binding}); }
    std::vector<Registration> registrations;
};

// Stands in for realtime GI. Each call appends to both lists, so the same index in renderers and
// colors belongs to one call.
class TestEnlighten : public IEnlighten
{
public:
    bool UpdateRendererEmission(Object* renderer, const ColorRGBAf& emission) override
    {
        renderers.push_back(renderer);
        colors.push_back(emission);
        return true;
    }
    std::vector<Object*> renderers;
    std::vector<ColorRGBAf> colors;
};

// A renderer whose dynamic lightmap index the test chooses.
class AnimatedRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(AnimatedRenderer, Renderer, 324)
public:
    AnimatedRenderer(int32_t label, ObjectCreationMode mode) : Renderer(kRendererKindMesh, label, mode) {}
    // Writes the index straight into the renderer, so no baked or realtime lightmap data is
    // needed.
    void SetDynamicLightmapIndex(uint16_t index) { m_LightmapIndexDynamic = index; }
    // Draws nothing; the bindings work on materials and property sheets alone.
    void Render(int, const VertexChannelBindings&) override {}
};

// Installs a fresh pair of doubles around the base fixture for each test and provides the helpers
// that build renderers and bind curves.
class RendererAnimationBindingTest : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<AnimatedRenderer>(); }
    void SetUp() override
    {
        // Must come before the base set-up, so that bindings registered during it reach this
        // test's double.
        SetIAnimation(&animation);
        RecordingShaderFixture::SetUp();
        SetIEnlighten(&gi);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. Both doubles are members of the fixture, so the global
        // pointers have to be cleared before it is destroyed.
        SetIEnlighten(nullptr);
        RecordingShaderFixture::TearDown();
        SetIAnimation(nullptr);
    }

    // Slot numbers follow the order of the list, which decides which material answers a read
    // first. An empty list gives a renderer with no materials.
    AnimatedRenderer* MakeRenderer(std::initializer_list<Material*> materials)
    {
        AnimatedRenderer* r = NewObjectWithInstanceID<AnimatedRenderer>(kMemBaseObject);
        // The count is set first because SetMaterial fills an existing slot.
        r->SetMaterialCount(static_cast<int>(materials.size()));
        int slot = 0;
        for (Material* m : materials)
            r->SetMaterial(PPtr<Material>(m), slot++);
        return r;
    }
    // Every call builds its own shader, so materials made from the same text do not share one.
    static Material* MakeMaterial(const char* text)
    {
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        EXPECT_TRUE(shader->SetScript(text));
        return Material::CreateMaterial(shader, 0);
    }
    // A curve bound to the renderer through a binding: its generic record, then the bound one,
    // whose target the binder sets.
    static BoundProperty Bind(const IAnimationBinding& binding, Object* target, const char* name, bool pptr, int32_t* type = nullptr)
    {
        GenericBinding generic;
        // Set by hand because BindProperty looks at this flag itself and turns down a curve of the
        // wrong kind.
        generic.isPPtrCurve = pptr ? 1 : 0;
        BoundProperty bound;
        bound.targetObject = target;
        EXPECT_TRUE(binding.ParseAttribute(name, pptr, generic)) << name;
        // A negative result means the binding refused the curve; otherwise it is the type handed
        // back through the optional pointer.
        const int32_t result = binding.BindProperty(*target, generic, bound);
        EXPECT_GE(result, 0) << name;
        if (type != nullptr)
            *type = result;
        return bound;
    }
    // The id of a name in this process, as used by sheets and materials; it is not the hash held
    // in a curve's attribute.
    static int32_t Id(const char* name) { return FastPropertyName::FromString(name); }

    TestAnimation animation;
    TestEnlighten gi;
};
}

// Both are registered under class id 25, not under the test class's own 324, and the slot binding
// has to come before the property binding.
TEST_F(RendererAnimationBindingTest, BothBindingsRegisterForRenderers)
{
    std::vector<Registration> renderers;
    for (const Registration& r : animation.registrations)
        if (r.classID == 25)
            renderers.push_back(r);
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0].kind, 21);
    EXPECT_EQ(renderers[0].binding, GetRendererAnimationBinding());
    EXPECT_EQ(renderers[1].kind, 22);
    EXPECT_EQ(renderers[1].binding, GetRendererMaterialAnimationBinding());
}

// The attribute of a slot curve is simply the number in the brackets. Parsing accepts it without
// knowing the renderer, so the slot is compared with the material count when the curve is read or
// written.
TEST_F(RendererAnimationBindingTest, MaterialSlotsFromObjectReferenceCurves)
{
    const RendererAnimationBinding& binding = *GetRendererAnimationBinding();
    struct Case
    {
        const char* name;
        bool pptr;
        bool bound;
        uint32_t slot;
    } cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[x]", true, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},
        {"m_Material.Array.data[2]", true, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding out;
        EXPECT_EQ(binding.ParseAttribute(c.name, c.pptr, out), c.bound) << c.name << " " << c.pptr;
        // The record is compared just when parsing succeeded; its contents after a refusal are not
        // part of the contract.
        if (c.bound)
        {
            EXPECT_EQ(out.attribute, c.slot) << c.name;
        }
    }

    Material* a = MakeMaterial(kPlainShader);
    Material* b = MakeMaterial(kGlossShader);
    AnimatedRenderer* renderer = MakeRenderer({a, b});
    int32_t type = 0;
    const BoundProperty slot1 = Bind(binding, renderer, "m_Materials.Array.data[1]", true, &type);
    // Binding succeeds although the renderer has slots 0 and 1 alone, since a material count can
    // change after binding.
    const BoundProperty slot2 = Bind(binding, renderer, "m_Materials.Array.data[2]", true);
    EXPECT_EQ(type, 21);
    EXPECT_EQ(binding.GetObjectReference(slot1), b->GetInstanceID());
    // References travel as instance IDs, not as pointers.
    binding.SetObjectReference(slot1, a->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialID(1), a->GetInstanceID());
    // Two materials: slot 2 is ignored and reads 0.
    binding.SetObjectReference(slot2, b->GetInstanceID());
    // A write past the end must not grow the list.
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(binding.GetObjectReference(slot2), 0);
    // A negative slot other than -1 binds, but never reaches the list.
    const BoundProperty negative = Bind(binding, renderer, "m_Materials.Array.data[-2]", true);
    binding.SetObjectReference(negative, b->GetInstanceID());
    EXPECT_EQ(binding.GetObjectReference(negative), 0);
    // Slots hold references, so a float read has nothing to return and gives 0.
    EXPECT_EQ(binding.GetFloat(slot1), 0.0f);
}

// Bits 0 to 27 hold the name hash, 28 and 29 the component, 30 marks a colour suffix (r, g, b, a)
// and 31 a plain float. So _Color.a is 0x0DAF8B71 | 3 << 28 | 1 << 30 = 0x7DAF8B71, and _Gloss is
// 0x89AC51CD. A vector suffix (x, y, z, w) sets neither flag.
TEST_F(RendererAnimationBindingTest, PropertyAttributesCarryNameComponentAndKind)
{
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();
    struct Case
    {
        const char* name;
        bool pptr;
        bool bound;
        uint32_t attribute;
    } cases[] = {
        {"material._Color.a", false, true, kColorHash | 3u << 28 | 1u << 30},
        {"material._Color.r", false, true, kColorHash | 0u << 28 | 1u << 30},
        {"material._Color.g", false, true, kColorHash | 1u << 28 | 1u << 30},
        {"material._Vec.w", false, true, kVecHash | 3u << 28},
        {"material._Vec.y", false, true, kVecHash | 1u << 28},
        {"material._Vec.z", false, true, kVecHash | 2u << 28},
        {"material._Gloss", false, true, kGlossHash | 1u << 31},
        {"material._Color.ab", false, false, 0},
        {"material._Color.q", false, false, 0},
        {"material._Color.", false, false, 0},
        {"material._Color.a", true, false, 0},
        {"materials._Color.a", false, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding out;
        EXPECT_EQ(binding.ParseAttribute(c.name, c.pptr, out), c.bound) << c.name;
        if (c.bound)
        {
            EXPECT_EQ(out.attribute, c.attribute) << c.name;
        }
    }
    // Parsing entered the names; binding puts their ids in place of the hashes.
    AnimatedRenderer* renderer = MakeRenderer({});
    GenericBinding generic;
    BoundProperty bound;
    ASSERT_TRUE(binding.ParseAttribute("material._Vec.w", false, generic));
    EXPECT_EQ(binding.BindProperty(*renderer, generic, bound), 100002);
    // The id takes over the low 28 bits and the component stays in bits 28 and 29, so an id must
    // fit in 28 bits.
    EXPECT_EQ(bound.GetCustomData(), static_cast<uint32_t>(Id("_Vec")) | 3u << 28);
    generic.attribute = 0x0ABCDEFu | 1u << 31;  // a hash no name has
    binding.BindProperty(*renderer, generic, bound);
    // An unknown hash gives an id field of all ones, while the float flag in bit 31 survives.
    EXPECT_EQ(bound.GetCustomData(), 0x0FFFFFFFu | 1u << 31);
    // Object-reference curves never bind to properties.
    generic.isPPtrCurve = 1;
    EXPECT_EQ(binding.BindProperty(*renderer, generic, bound), -1);
}

// Animating a property must change one renderer and not the others that share its material, so
// values are written to a sheet owned by the renderer.
TEST_F(RendererAnimationBindingTest, WritesGoToTheRenderersOwnSheet)
{
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();
    Material* shared = MakeMaterial(kGlossShader);
    AnimatedRenderer* renderer = MakeRenderer({shared});
    binding.SetFloat(Bind(binding, renderer, "material._Color.a", false), 0.5f);
    // Fetched after the first write, which is what creates the sheet; the same pointer is then
    // used to watch the later writes.
    ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    const uint32_t hashAfterAlpha = sheet->GetHash();
    const int color = sheet->FindVectorOffset(Id("_Color"));
    ASSERT_GE(color, 0);
    Vector4f v = sheet->GetVectorAt(color);
    // The material's red is 0.2, so 0 here shows that the other components are not copied from it.
    EXPECT_EQ(v.x, 0.0f);  // a vector added for a component starts at zero
    EXPECT_EQ(v.w, 0.5f);
    binding.SetFloat(Bind(binding, renderer, "material._Color.r", false), 0.25f);
    // The offset is looked up again after the write instead of reusing the earlier one, so the
    // check does not depend on the sheet's layout staying put.
    v = sheet->GetVectorAt(sheet->FindVectorOffset(Id("_Color")));
    EXPECT_EQ(v.x, 0.25f);
    // Writing red must keep the alpha written before: each curve replaces a single component of
    // the stored vector.
    EXPECT_EQ(v.w, 0.5f);
    EXPECT_NE(sheet->GetHash(), hashAfterAlpha) << "the hash follows the change";
    binding.SetFloat(Bind(binding, renderer, "material._Gloss", false), 0.75f);
    EXPECT_EQ(sheet->GetFloatAt(sheet->FindFloatOffset(Id("_Gloss"))), 0.75f);
    // The shared material is unchanged.
    EXPECT_EQ(shared->GetFloat(Id("_Gloss")), 0.5f);
    EXPECT_EQ(shared->GetColor(Id("_Color")), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
    // Read back from the sheet.
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Gloss", false)), 0.75f);
    // 0.25 is the sheet's value; the material would have answered 0.2.
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Color.r", false)), 0.25f);
}

// A read tries the renderer's sheet, then its materials in slot order, and gives 0 when none has
// the property.
TEST_F(RendererAnimationBindingTest, ReadsFallBackToTheFirstMaterialWithTheProperty)
{
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();
    AnimatedRenderer* renderer = MakeRenderer({MakeMaterial(kPlainShader), MakeMaterial(kGlossShader)});
    // No sheet yet: _Gloss only in the second material, _Color in both (the first answers).
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Gloss", false)), 0.5f);
    // The plain material in slot 0 gives green 0.5; the gloss material would have given 0.4.
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Color.g", false)), 0.5f);
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Color.b", false)), 0.25f);
    // A sheet that lacks the property still falls back.
    binding.SetFloat(Bind(binding, renderer, "material._Color.a", false), 0.125f);
    // The sheet now exists but holds _Color alone, so the search has to go on per property and not
    // stop at the presence of a sheet.
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Gloss", false)), 0.5f);
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Nothing", false)), 0.0f);
    EXPECT_EQ(binding.GetFloat(Bind(binding, renderer, "material._Nothing.x", false)), 0.0f);
}

// A colour is animated by one curve per component, so reporting at the blue write sends one update
// instead of three. Red and green must already be written by then, because the reported colour is
// read from the sheet.
TEST_F(RendererAnimationBindingTest, EmissionBlueWritesTellRealtimeGI)
{
    const RendererMaterialAnimationBinding& binding = *GetRendererMaterialAnimationBinding();
    AnimatedRenderer* lit = MakeRenderer({MakeMaterial(kGlossShader)});
    lit->SetDynamicLightmapIndex(0);
    binding.SetFloat(Bind(binding, lit, "material._EmissionColor.r", false), 0.5f);
    binding.SetFloat(Bind(binding, lit, "material._EmissionColor.g", false), 0.25f);
    EXPECT_TRUE(gi.renderers.empty());
    binding.SetFloat(Bind(binding, lit, "material._EmissionColor.b", false), 0.125f);
    ASSERT_EQ(gi.renderers.size(), 1u);
    EXPECT_EQ(gi.renderers[0], lit);
    // Alpha was never written, so it is the sheet's starting 0 and not the material's 1.
    EXPECT_EQ(gi.colors[0], ColorRGBAf(0.5f, 0.25f, 0.125f, 0.0f));
    // The component z of a vector is a blue write too.
    binding.SetFloat(Bind(binding, lit, "material._EmissionColor.z", false), 1.0f);
    EXPECT_EQ(gi.renderers.size(), 2u);
    // Other colours, and renderers without a realtime lightmap, are not told.
    binding.SetFloat(Bind(binding, lit, "material._Color.b", false), 1.0f);
    AnimatedRenderer* unlit = MakeRenderer({MakeMaterial(kGlossShader)});
    // Indices from 0xFFFE up do not name a realtime lightmap; 0xFFFD, used below, is the highest
    // one that is still reported.
    unlit->SetDynamicLightmapIndex(0xFFFE);
    binding.SetFloat(Bind(binding, unlit, "material._EmissionColor.b", false), 1.0f);
    AnimatedRenderer* last = MakeRenderer({MakeMaterial(kGlossShader)});
    last->SetDynamicLightmapIndex(0xFFFD);
    binding.SetFloat(Bind(binding, last, "material._EmissionColor.b", false), 1.0f);
    // Two earlier reports plus the one for 0xFFFD; the _Color write and the 0xFFFE renderer added
    // none.
    ASSERT_EQ(gi.renderers.size(), 3u);
    EXPECT_EQ(gi.renderers[2], last);
}
