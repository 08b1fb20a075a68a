#pragma once
// The native form of a managed GUI content, the built-in skin and the fonts styles fall back to.

#include <cstdint>

#include "Runtime/Utilities/UTF16String.h"

class Object;
namespace TextRenderingPrivate
{
class Font;
}

struct GUIContentRecord
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;  // a texture's instance ID; 0 = none
};

// The two process-wide records the internal calls fill: the main one, and the one a prefix label
// uses so that it leaves its caller's content alone.
GUIContentRecord& GetMainGUIContent();
GUIContentRecord& GetPrefixGUIContent();

// The built-in skin object (a MonoBehaviour of script "GUISkin"); null when missing.
Object* GetDefaultSkin();
// 0 for none.
void SetStyleDefaultFont(int32_t fontInstanceID);
int32_t GetStyleDefaultFontID();
// The built-in "Arial.ttf"; null (and logged) when it cannot be loaded.
TextRenderingPrivate::Font* GetBuiltinDefaultFont();

// Forgets the skin, the fonts and the records' text at shutdown.
void ResetGUIContentState();
