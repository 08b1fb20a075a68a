// Materials made from code: from a shader, copies, shader text, renderer instances, the default
// and empty materials, and unused-asset collection through a material's references.
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Shaders/MaterialTestSupport.h"

TEST_F(MaterialTest, InstancesArePerRendererAndNamedAfterTheirSource)
{
    Material* rock = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    rock->SetName("Rock");
    const int32_t renderer = 4321, other = 8765;

    // The source is not owned by this renderer, so the call makes a copy, adds " (Instance)" to
    // its name and records the renderer as its owner.
    Material* instance = Material::GetInstantiatedMaterial(rock, renderer, false);
    ASSERT_NE(instance, rock);
    EXPECT_STREQ(instance->GetName(), "Rock (Instance)");
    EXPECT_EQ(instance->GetOwnerRenderer(), renderer);
    EXPECT_TRUE(instance->IsPropertiesBuilt());
    // Live material ids are counted before and after, because comparing pointers alone would miss
    // a stray extra object.
    std::vector<int32_t> before;
    Object::CollectObjectIDsOfClass(Material::kClassID, before, false);
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, renderer, false), instance) << "asked twice for one slot";
    std::vector<int32_t> after;
    Object::CollectObjectIDsOfClass(Material::kClassID, after, false);
    EXPECT_EQ(after.size(), before.size()) << "the second call creates nothing";

    // The instance belongs to the first renderer, so another renderer gets a copy of the copy, and
    // the suffix is added a second time.
    Material* twice = Material::GetInstantiatedMaterial(instance, other, false);
    EXPECT_STREQ(twice->GetName(), "Rock (Instance) (Instance)");

    instance->SetFloat(Id("_Gloss"), 0.875f);
    instance->SetColor(Id("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(rock->GetFloat(Id("_Gloss")), 0.5f);
    EXPECT_EQ(rock->GetColor(Id("_Color")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // The saved sheet is checked as well as the getter, since a write that leaked into it would be
    // stored with the source material.
    EXPECT_EQ(rock->GetSavedProperties().m_Floats.at(Id("_Gloss")), 0.5f);
    EXPECT_EQ(instance->GetFloat(Id("_Gloss")), 0.875f);

    // The player is always in play mode: no edit-mode message.
    for (const std::string& e : LoggedErrors())
        EXPECT_EQ(e.find("Instantiating material"), std::string::npos) << e;
}

TEST_F(MaterialTest, CopiesKeepKeywordsQueueTagsAndLightmapFlags)
{
    Material* source = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    source->SetName("Source");
    source->EnableKeyword("KW_COPY");
    source->SetCustomRenderQueue(2450);
    // Differs from the 5 that a bare material writes, so a copy that fell back to the default
    // would be noticed.
    source->SetLightmapFlags(2);
    source->GetTagMap()[VozoreVar::GetShaderTagID("RenderType")] = VozoreVar::GetShaderTagID("Opaque");
    source->SetFloat(Id("_Gloss"), 0.25f);

    Material* copy = Material::CreateMaterialCopy(*source, 0);
    // A plain copy keeps the name as it is, unlike a renderer instance.
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetShaderKeywords(), "KW_COPY");
    EXPECT_EQ(copy->GetShaderKeywordSet(), source->GetShaderKeywordSet());
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2450);
    EXPECT_EQ(copy->GetLightmapFlags(), 2u);
    EXPECT_EQ(copy->GetTagMap(), source->GetTagMap());
    EXPECT_EQ(copy->GetFloat(Id("_Gloss")), 0.25f);
    EXPECT_EQ(copy->GetShaderInstanceID(), source->GetShaderInstanceID());
}

TEST_F(MaterialTest, ShaderTextMaterialAndTheDefaultAndEmptyMaterials)
{
    Material* fromText = Material::CreateWithShaderText(kMaterialTestShader, 0);
    EXPECT_STREQ(fromText->GetName(), "Test/Material");
    // The test sets no custom queue, so 3000 comes with the shader text.
    EXPECT_EQ(fromText->GetActualRenderQueue(), 3000);

    // Installed before the default and empty materials are requested, because both are expected to
    // fall back to it.
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    Material* standIn = Material::GetDefaultMaterial();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetShader(), error) << "no shader is named Standard";
    EXPECT_EQ(standIn->GetHideFlags(), 61);
    // A second request returns the same object, so a change to it is seen by all its users.
    EXPECT_EQ(Material::GetDefaultMaterial(), standIn);
    // With no source material the result still has a usable shader, the same fallback as above.
    EXPECT_EQ(Material::GetInstantiatedMaterial(nullptr, 99, true)->GetShader(), error);

    Material* empty = Material::GetEmptyMaterial();
    EXPECT_EQ(empty->GetHideFlags(), 61);
    // The stored reference stays 0 while GetShader answers with the error shader: the fallback is
    // not written into the material.
    EXPECT_EQ(empty->GetShaderInstanceID(), 0);
    EXPECT_EQ(empty->GetShader(), error);
}

TEST_F(MaterialTest, UnusedAssetCollectionKeepsWhatALiveMaterialUses)
{
    Shader* shader = MakeShader(kMaterialTestShader);
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    Material* material = Material::CreateMaterial(shader, 32);  // 32: kept while loaded
    material->SetTexture(Id("_MainTex"), texture);
    // The ids are taken while the objects live. After a collection the pointers may dangle, so
    // survival is tested by looking up the id.
    const int32_t shaderID = shader->GetInstanceID(), textureID = texture->GetInstanceID();

    // Nothing in this test but the material refers to the shader and the texture, so both survive
    // through its shader reference and its _MainTex property.
    CollectUnusedAssets(false);
    EXPECT_NE(Object::IDToPointer(shaderID), nullptr);
    EXPECT_NE(Object::IDToPointer(textureID), nullptr);

    // With the material gone nothing holds the two assets, and the next collection must free both.
    DestroyObjectLowLevel(material);
    CollectUnusedAssets(false);
    EXPECT_EQ(Object::IDToPointer(shaderID), nullptr);
    EXPECT_EQ(Object::IDToPointer(textureID), nullptr);
}
