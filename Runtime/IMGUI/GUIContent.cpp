/*
 * Keeps the process-wide content records and finds the built-in skin and font, loading them on
 * first need. Loaded objects are remembered by instance ID, so one that is gone fails the lookup
 * and is loaded again. ResetGUIContentState brings all of this back to its empty start.
 */
#include "Runtime/IMGUI/GUIContent.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kMonoScriptClassID = 115;
constexpr int32_t kFontClassID = 128;

GUIContentRecord s_MainContent;
GUIContentRecord s_PrefixContent;
int32_t s_DefaultSkinID;
int32_t s_StyleDefaultFontID;
int32_t s_BuiltinFontID;

TextRenderingPrivate::Font* AsFont(Object* object)
{
    // The type check is what makes the static_cast valid; null or another type gives null.
    return object != nullptr && object->IsDerivedFrom<TextRenderingPrivate::Font>() ? static_cast<TextRenderingPrivate::Font*>(object) : nullptr;
}
}  // namespace

GUIContentRecord& GetMainGUIContent()
{
    return s_MainContent;
}

GUIContentRecord& GetPrefixGUIContent()
{
    return s_PrefixContent;
}

Object* GetDefaultSkin()
{
    if (Object* skin = Object::IDToPointer(s_DefaultSkinID))
        return skin;
    // Its script and font first: a script read while the skin is read would be a load inside a
    // load, and a reference to an object not yet read is read as null.
    GetBuiltinResources().GetResource(kMonoScriptClassID, "GUISkin");
    GetBuiltinResources().GetResource(kFontClassID, "Arial.ttf");
    Object* skin = GetBuiltinResources().GetResource(kMonoBehaviourClassID, "GameSkin/GameSkin.guiskin");
    // A failed load stores 0, so the next call tries again.
    s_DefaultSkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    return skin;
}

void SetStyleDefaultFont(int32_t fontInstanceID)
{
    // Stored as given, without a check that the ID names a font.
    s_StyleDefaultFontID = fontInstanceID;
}

int32_t GetStyleDefaultFontID()
{
    return s_StyleDefaultFontID;
}

TextRenderingPrivate::Font* GetBuiltinDefaultFont()
{
    // An ID that was not set yet or no longer finds a font falls through to the load.
    if (TextRenderingPrivate::Font* font = AsFont(Object::IDToPointer(s_BuiltinFontID)))
        return font;
    TextRenderingPrivate::Font* font = AsFont(GetBuiltinResources().GetResource(kFontClassID, "Arial.ttf"));
    s_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

void ResetGUIContentState()
{
    s_MainContent = GUIContentRecord();
    s_PrefixContent = GUIContentRecord();
    s_DefaultSkinID = 0;
    s_StyleDefaultFontID = 0;
    s_BuiltinFontID = 0;
}
