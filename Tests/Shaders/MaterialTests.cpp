// Material: saved and runtime properties, copy-on-write shared data, keywords, queue and pass
// application on the recording device.
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Shaders/MaterialTestSupport.h"

// Each test makes a material, changes it through its setters, and compares the places a value can
// live: the saved property maps, the runtime sheet built from them and the shader, and the
// reference-counted record that holds the sheet and its hashes. A setter writes the sheet, and the
// saved maps too when the shader declares the name. The recording device stands in for the
// renderer, so a pass can be watched or made to fail while it is applied.
TEST_F(MaterialTest, BuildSavesEveryDeclaredPropertyWithoutCompanions)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    const PalvoPropertySheet& saved = material->GetSavedProperties();
    // The three floats are _SrcBlend, _DstBlend and _Gloss; blend factors are saved like any other
    // float.
    EXPECT_EQ(saved.m_Floats.size(), 3u);
    EXPECT_EQ(saved.m_Floats.at(Id("_Gloss")), 0.5f);
    ASSERT_EQ(saved.m_Colors.size(), 1u) << "companion vectors such as _MainTex_ST are never saved";
    EXPECT_EQ(saved.m_Colors.at(Id("_Color")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
    const PalvoTexEnv& env = saved.m_TexEnvs.at(Id("_MainTex"));
    EXPECT_EQ(env.m_Scale, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(env.m_Offset, Vector2f(0.0f, 0.0f));
    // The default "white" is not saved as a reference, so an unassigned texture keeps instance id
    // 0.
    EXPECT_EQ(env.m_Texture.GetInstanceID(), 0);
    EXPECT_TRUE(material->HasProperty(Id("_MainTex_ST"))) << "companions are properties of the sheet";
}

TEST_F(MaterialTest, UndeclaredNamesReachTheSheetOnlyUntilTheNextBuild)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    material->SetFloat(Id("_Undeclared"), 3.0f);
    EXPECT_EQ(material->GetFloat(Id("_Undeclared")), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(Id("_Undeclared")), 0u);
    // OnAfterLoad builds the sheet again from the shader and the saved maps. The 3.0 was in
    // neither, so it is lost and reads give zero.
    material->OnAfterLoad(0);
    EXPECT_FALSE(material->HasProperty(Id("_Undeclared")));
    EXPECT_EQ(material->GetFloat(Id("_Undeclared")), 0.0f);
    EXPECT_EQ(material->GetColor(Id("_Nothing")), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));

    // A declared float keeps its saved value through the rebuild.
    material->SetFloat(Id("_Gloss"), 0.75f);
    // Being declared, _Gloss was also written to the saved map, and the rebuild prefers that 0.75
    // to the shader's default of 0.5.
    material->OnAfterLoad(0);
    EXPECT_EQ(material->GetFloat(Id("_Gloss")), 0.75f);
}

TEST_F(MaterialTest, GetTextureAnswersFromTheSavedMaps)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    PalvoTexEnv env;
    env.m_Texture = PPtr<Texture>(texture);
    // Written straight into the map, past the setter, so neither the shader nor the sheet has
    // heard of this name.
    material->GetSavedPropertiesForWriting().m_TexEnvs[Id("_Undeclared")] = env;
    EXPECT_EQ(material->GetTexture(Id("_Undeclared")), texture) << "the shader need not declare it";
    EXPECT_EQ(material->GetTexture(Id("_Absent")), nullptr);

    // Without a shader only the saved entry changes.
    Material* bare = Material::CreateMaterialObject(4, kMemBaseObject);
    bare->GetSavedPropertiesForWriting().m_TexEnvs[Id("_MainTex")] = PalvoTexEnv{};
    bare->SetTexture(Id("_MainTex"), texture);
    EXPECT_EQ(bare->GetTexture(Id("_MainTex")), texture);
    // Neither the write nor the read above may build the sheet as a side effect.
    EXPECT_FALSE(bare->IsPropertiesBuilt());
}

TEST_F(MaterialTest, ShaderQueueIsKeptAsTheCustomQueue)
{
    Shader* shader = MakeShader(kMaterialTestShader);
    Material* material = Material::CreateMaterialObject(4, kMemBaseObject);
    // SetShader copies the queue, 3000 from the "Transparent" tag, into the material. The later
    // change to 2000 on the shader therefore stays invisible until the copy is dropped.
    material->SetShader(shader);
    EXPECT_EQ(material->GetCustomRenderQueue(), 3000);
    shader->GetRuntimeShader()->renderQueue = 2000;
    EXPECT_EQ(material->GetActualRenderQueue(), 3000);
    // -1 means no custom queue, and the material answers with the shader's current one again.
    material->SetCustomRenderQueue(-1);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
}

TEST_F(MaterialTest, KeywordsChangeOnceAndStaySorted)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    material->EnableKeyword("KW_B");
    const ShaderKeywordSet afterFirst = material->GetShaderKeywordSet();
    material->EnableKeyword("KW_B");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_B");
    EXPECT_EQ(material->GetShaderKeywordSet(), afterFirst);
    // Enabled second but listed first: the order of the string does not follow the order of the
    // calls.
    material->EnableKeyword("KW_A");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_A KW_B");
    material->DisableKeyword("KW_B");
    // Disabling a keyword that is already off must leave KW_A alone.
    material->DisableKeyword("KW_B");
    EXPECT_EQ(material->GetShaderKeywords(), "KW_A");
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(GetShaderKeywordIndex("KW_A")));
}

TEST_F(MaterialTest, ApplyPassUsesTheKeywordUnionAndRestoresTheGlobalOnes)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    material->EnableKeyword("KW_MATERIAL");
    GlobalShaderState& state = GetGlobalShaderState();
    // The global state is shared, so it starts from an empty set; a leftover keyword would
    // otherwise join the union.
    state.keywords.Reset();
    state.keywords.Enable(GetShaderKeywordIndex("KW_GLOBAL"));
    const ShaderKeywordSet global = state.keywords;
    ShaderKeywordSet both = global;
    both.Enable(GetShaderKeywordIndex("KW_MATERIAL"));
    // The device copies the keywords through this pointer while the pass is being applied, the
    // only moment the union can be seen.
    device.watched = &state;

    // In the second round the device throws from inside the pass, so the global keywords must also
    // come back while the exception unwinds.
    for (bool throws : {false, true})
    {
        // Cleared each round, so the set seen in the first round cannot satisfy the check in the
        // second.
        device.seen.Reset();
        device.throwOnPass = throws;
        if (throws)
            EXPECT_THROW(material->SetPass(0, state, 0), std::runtime_error);
        else
            material->SetPass(0, state, 0);
        EXPECT_EQ(device.seen, both) << "throws " << throws;
        EXPECT_EQ(state.keywords, global) << "throws " << throws;
    }
    device.throwOnPass = false;
    device.watched = nullptr;
}

TEST_F(MaterialTest, WritesCopyARecordSomeoneElseHolds)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    // One reference is the material's and one is the test's, which the test has to release itself.
    EXPECT_EQ(held->GetRefCount(), 2);
    // With the count at 2 the write goes to a new record: the held one still reads 0.5 while the
    // material reads 0.25.
    material->SetFloat(Id("_Gloss"), 0.25f);
    EXPECT_NE(&material->GetSharedMaterialData(), held);
    EXPECT_EQ(held->properties.GetFloatAt(held->properties.FindFloatOffset(Id("_Gloss"))), 0.5f);
    EXPECT_EQ(material->GetFloat(Id("_Gloss")), 0.25f);
    held->Release();

    // A record nobody else holds is written in place.
    SharedMaterialData* own = &material->GetSharedMaterialData();
    material->SetFloat(Id("_Gloss"), 0.125f);
    EXPECT_EQ(&material->GetSharedMaterialData(), own);
}

TEST_F(MaterialTest, StateHashFollowsBoundProperties)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    SharedMaterialData* first = material->AcquireSharedMaterialData();
    // Copied out because the record may not be used after the release. Releasing it also leaves
    // the material as sole holder for the writes below.
    const uint32_t before = first->stateHash;
    first->Release();
    material->SetFloat(Id("_Gloss"), 0.9f);
    EXPECT_FALSE(material->GetSharedMaterialData().HashesStale()) << "an unbound float leaves the hashes";
    // The pass reads _SrcBlend in its Blend line, so this write changes render state, which _Gloss
    // does not.
    material->SetFloat(Id("_SrcBlend"), 5.0f);
    EXPECT_TRUE(material->GetSharedMaterialData().HashesStale());
    // Acquiring brings stale hashes up to date: the flag was set one line earlier and is clear on
    // the record returned here.
    SharedMaterialData* second = material->AcquireSharedMaterialData();
    EXPECT_NE(second->stateHash, before);
    EXPECT_FALSE(second->HashesStale());
    second->Release();
}
