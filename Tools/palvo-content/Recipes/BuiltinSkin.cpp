// The built-in GUI skin: its 26 textures (16 x 16, point filtered, a 2-pixel ring of (40, 40, 40)
// around an inner colour) and "GameSkin", a scriptable object of script "GUISkin" whose styles the
// tool sets through the script runtime.
#include <cstring>
#include <iterator>

#include "KovraSet/Layouts.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The skin's texture IDs run on from the first one by table index: with 26 entries they take 11001
// to 11026, so the table can grow a long way before it reaches the script's ID.
constexpr int64_t kSkinFileID = 11000;
constexpr int64_t kFirstSkinTextureFileID = 11001;
constexpr int64_t kSkinScriptFileID = 12001;

// In the order of their file IDs.
const struct
{
    // The key SkinTextureID searches by, compared exactly. A name changed here must also change
    // where a style asks for it, or that style gets no background.
    const char* name;
    // Grey level of the texels inside the ring, written alike to red, green and blue.
    uint8_t inner;
} kSkinTextures[] = {
    {"box", 128},
    {"button active", 70},
    {"button hover", 130},
    {"button on hover", 128},
    {"button on", 128},
    {"button", 100},
    {"horizontal scrollbar thumb", 128},
    {"horizontal scrollbar", 128},
    {"horizontalslider", 128},
    {"slider thumb active", 128},
    {"slider thumb", 128},
    {"slidert humb hover", 128},
    {"toggle active", 128},
    {"toggle hover", 128},
    {"toggle on hover", 128},
    {"toggle on", 128},
    {"toggle on active", 128},
    {"toggle", 128},
    {"vertical scrollbar thumb", 128},
    {"vertical scrollbar", 128},
    {"verticalslider", 128},
    {"window on", 90},
    {"window", 60},
    {"textfield", 128},
    {"textfield on", 128},
    {"textfield hover", 128},
};

// Returns null when the texture can't be set up, after destroying the half-made object, so the
// caller has nothing to release.
Texture2D* MakeSkinTexture(const char* name, uint8_t inner)
{
    constexpr int kEdge = 16;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetName(name);
    if (!texture->InitTexture(kEdge, kEdge, kTexFormatRGBA32, 0, 1, 1, nullptr) || texture->GetSharedData() == nullptr)
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    uint8_t* texels = texture->GetSharedData()->GetData();
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x)
        {
            // With an edge of 16 the ring is columns and rows 0, 1, 14 and 15, which leaves a 12 x
            // 12 inner square.
            const bool ring = x < 2 || y < 2 || x >= kEdge - 2 || y >= kEdge - 2;
            const uint8_t v = ring ? 40 : inner;
            // Four bytes a texel, row after row: x = 3, y = 2 starts at byte 4 * (2 * 16 + 3) =
            // 140.
            uint8_t* texel = texels + 4 * (y * kEdge + x);
            texel[0] = texel[1] = texel[2] = v;
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    return texture;
}

// The textures array runs parallel to kSkinTextures, so the index of the matching name picks the
// texture. An unknown name and a texture that wasn't built both give 0, which leaves the style
// without a background.
int32_t SkinTextureID(Texture2D* const* textures, const char* name)
{
    for (size_t i = 0; i < std::size(kSkinTextures); ++i)
        if (std::strcmp(kSkinTextures[i].name, name) == 0)
            return textures[i] != nullptr ? textures[i]->GetInstanceID() : 0;
    return 0;
}

// Makes a managed style and turns its text white in every state. The constructor has to run before
// the native style is fetched from the object.
PalvoEngine_GUIStyle* NewStyle(ScriptingClass* styleClass)
{
    ScriptingObject* style = ScriptingObjectNew(styleClass);
    ScriptingObjectConstruct(style);
    if (GUIStyle* native = ScriptValueObjectGet<GUIStyle>(style))
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            native->GetState(i)->textColor = GUIStyleColor(1.0f, 1.0f, 1.0f, 1.0f);
    return reinterpret_cast<PalvoEngine_GUIStyle*>(style);
}

// Gives the native style behind the managed object by reference, so assignments change the skin's
// style in place. The style must already have its native side.
GUIStyle& Native(PalvoEngine_GUIStyle* style)
{
    return *ScriptValueObjectGet<GUIStyle>(reinterpret_cast<ScriptingObject*>(style));
}

// The GUI module's style class, so that the skin's style fields are stored as styles.
IMGUIModule s_StyleClassSource;
}  // namespace

// Works in two stages: the textures go into the file first, then the script and the skin object
// that need the script runtime. A return between the two leaves the textures in the file without a
// skin.
void AddBuiltinSkin(RecipeFile& file, const RecipeOptions& options, Object* font)
{
    // Without textures the skin's styles have no backgrounds.
    Texture2D* textures[std::size(kSkinTextures)] = {};
    // IDs follow the table index, not the number of textures added, so one that fails leaves a gap
    // and the others keep their IDs.
    if (options.Allows(Texture2D::kClassName))
        for (size_t i = 0; i < std::size(kSkinTextures); ++i)
            if ((textures[i] = MakeSkinTexture(kSkinTextures[i].name, kSkinTextures[i].inner)) != nullptr)
                file.Add(textures[i], kFirstSkinTextureFileID + static_cast<int64_t>(i));
    // The runtime check stands last so that scripting is started only when both classes are
    // allowed.
    if (!options.Allows(MonoBehaviour::kClassName) || !options.Allows(MonoScript::kClassName) || !StartContentScripting())
        return;
    // A GUI module already in place is kept. The fallback is a static object, so the pointer stays
    // valid after this function returns.
    if (GetIIMGUI() == nullptr)
        SetIIMGUI(&s_StyleClassSource);
    ScriptingClass* skinClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "GUISkin");
    ScriptingClass* styleClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "GUIStyle");
    if (skinClass == nullptr || styleClass == nullptr)
        return;
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    script->m_Namespace = "PalvoEngine";
    script->m_ClassName = "GUISkin";
    script->SetName("GUISkin");
    script->m_AssemblyName = "PalvoEngine.dll";
    file.Add(script, kSkinScriptFileID);

    // The instance is filled through its generated field layout, so the casts below hold only
    // while that layout matches the GUISkin class.
    ScriptingObject* instance = ScriptingObjectNew(skinClass);
    ScriptingObjectConstruct(instance);
    auto* skin = reinterpret_cast<PalvoEngine_GUISkin*>(instance);
    skin->m_Font = font != nullptr ? reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font)) : nullptr;
    // Addresses of the skin's style fields, so that one loop can fill them all.
    PalvoEngine_GUIStyle** const slots[] = {
        &skin->m_box, &skin->m_button, &skin->m_toggle, &skin->m_label, &skin->m_textField, &skin->m_textArea, &skin->m_window,
        &skin->m_horizontalSlider, &skin->m_horizontalSliderThumb, &skin->m_verticalSlider, &skin->m_verticalSliderThumb,
        &skin->m_horizontalScrollbar, &skin->m_horizontalScrollbarThumb, &skin->m_horizontalScrollbarLeftButton,
        &skin->m_horizontalScrollbarRightButton, &skin->m_verticalScrollbar, &skin->m_verticalScrollbarThumb,
        &skin->m_verticalScrollbarUpButton, &skin->m_verticalScrollbarDownButton, &skin->m_ScrollView,
    };
    // Each field gets a style object of its own; a shared one would carry the button's changes
    // below over to the other styles. This has to come before the Native calls, which need the
    // styles to exist.
    for (PalvoEngine_GUIStyle** slot : slots)
        *slot = NewStyle(styleClass);

    GUIStyle& button = Native(skin->m_button);
    button.m_Name = "button";
    button.m_Normal.background.SetInstanceID(SkinTextureID(textures, "button"));
    button.m_Hover.background.SetInstanceID(SkinTextureID(textures, "button hover"));
    button.m_Active.background.SetInstanceID(SkinTextureID(textures, "button active"));
    // The border matches the 2-pixel ring drawn by MakeSkinTexture; change the two together.
    button.m_Border = RectOffset{2, 2, 2, 2};
    button.m_Padding = RectOffset{4, 4, 4, 4};
    button.m_Alignment = 4;
    Native(skin->m_label).m_Name = "label";
    GUIStyle& window = Native(skin->m_window);
    window.m_Name = "window";
    window.m_Normal.background.SetInstanceID(SkinTextureID(textures, "window"));
    window.m_OnNormal.background.SetInstanceID(SkinTextureID(textures, "window on"));
    window.m_Border = RectOffset{2, 2, 2, 2};
    window.m_Padding = RectOffset{8, 8, 8, 8};
    window.m_Alignment = 1;
    // An empty array rather than null, so the field holds a valid object with no elements.
    skin->m_CustomStyles = ScriptingArrayNew(styleClass, sizeof(void*), 0);

    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->ResetToDefaults();
    behaviour->SetName("GameSkin");
    // Bound to the class before the script is named: the new script has not resolved its class.
    behaviour->SetClassAndInstance(skinClass, instance);
    behaviour->SetScriptReference(script->GetInstanceID());
    file.Add(behaviour, kSkinFileID);
    // Ties the class hash to the skin's file ID. It is computed from the same assembly, namespace
    // and class names as the script object above, so they have to stay in step.
    file.scripts.push_back(RecipeFile::Script{kSkinFileID, ComputeScriptClassHash("PalvoEngine.dll", "PalvoEngine", "GUISkin")});
}
