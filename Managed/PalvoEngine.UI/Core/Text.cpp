// Hand-written translated code of the text graphic, its font data and the font tracker.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using TextGraphic = PalvoEngine_UI_Text;
using FontData = PalvoEngine_UI_FontData;
using TextList = System_Collections_Generic_List_1_System_Object;
using FontMap = System_Collections_Generic_Dictionary_2_System_Object_System_Object;

// Arguments are passed with the types deduced at the call, and the function pointer is cast to
// match them. A value of another type would change the call signature rather than be converted.
template <typename R = void, typename... A>
R Virtual(KovraObject* o, uint16_t slot, A... args)
{
    using F = R (*)(void*, A..., const KovraMethodInfo*);
    auto call = VirtualCall<F>(o, slot);
    return call.function(call.receiver, args..., call.method);
}

FontData* Data(TextGraphic* t)
{
    // Both the text and its font data are checked, so the accessors built on this raise a managed
    // null error instead of reading through a null pointer.
    return NullCheck(NullCheck(t)->m_FontData);
}

bool HasFont(TextGraphic* t)
{
    return IsLive(Data(t)->m_Font);
}

void VerticesDirty(TextGraphic* t)
{
    Virtual(t, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetVerticesDirty);
}

void LayoutDirty(TextGraphic* t)
{
    Virtual(t, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetLayoutDirty);
}

// What every font-data setter but the font's and alignByGeometry's does after storing.
void SettingChanged(TextGraphic* t)
{
    VerticesDirty(t);
    LayoutDirty(t);
}

// Expects lo to be no greater than hi; the lower bound is tested first and would win otherwise.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The fraction comes from GetAnchorPivot and is 0, 0.5 or 1, which picks the low edge, the middle
// or the high edge of the rectangle.
float Lerp(float a, float b, float t)
{
    return PalvoEngine_Mathf_Lerp(a, b, t, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Lerp));
}

// The map is declared as font to list of texts but is used through the object-to-object form of
// the dictionary, and its lists through the object form too. The casts here and in ListFor depend
// on these forms sharing one layout.
FontMap* Tracked()
{
    return reinterpret_cast<FontMap*>(
        StaticFields<PalvoEngine_UI_FontUpdateTracker_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_FontUpdateTracker))->m_Tracked);
}

TextList* ListFor(PalvoEngine_Font* font)
{
    // Starts as null and is what the caller gets when the font has no entry, so the found flag of
    // the lookup is not needed.
    System_Object* list = nullptr;
    System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue(
        Tracked(), font, &list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue));
    return reinterpret_cast<TextList*>(list);
}

// The number of fonts with at least one tracked text. It decides when the font event is subscribed
// to and when it is left.
int32_t TrackedFonts()
{
    return System_Collections_Generic_Dictionary_2_System_Object_System_Object_get_Count(
        Tracked(), MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_get_Count));
}

// Makes a new delegate at each call. Removal still finds the one added earlier because delegates
// compare by target and method, not by identity; the target is null here as the handler is static.
System_Action_1_PalvoEngine_Font* RebuildHandler()
{
    return As<System_Action_1_PalvoEngine_Font>(
        NewDelegate(kovra::ids::kType_System_Action_1_PalvoEngine_Font, nullptr, kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_RebuildForFont));
}
}

// ---- FontData ------------------------------------------------------------------------------------
void PalvoEngine_UI_FontData__ctor(FontData* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// No font is assigned here, so a new text draws nothing until it is given one. The sizes 10, 14
// and 40 already keep the order minimum, size, maximum that OnAfterLoad enforces on loaded data.
FontData* PalvoEngine_UI_FontData_CreateDefault(const KovraMethodInfo*)
{
    auto* data = As<FontData>(NewObject(kovra::ids::kType_PalvoEngine_UI_FontData));
    PalvoEngine_UI_FontData__ctor(data, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontData__ctor));
    data->m_FontSize = 14;
    data->m_LineSpacing = 1.0f;
    data->m_FontStyle = 0;
    data->m_BestFit = false;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = 0;
    data->m_HorizontalOverflow = 0;
    data->m_VerticalOverflow = 0;
    data->m_RichText = true;
    data->m_AlignByGeometry = false;
    return data;
}

PalvoEngine_Font* PalvoEngine_UI_FontData_get_font(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Font; }
void PalvoEngine_UI_FontData_set_font(FontData* __this, PalvoEngine_Font* value, const KovraMethodInfo*) { NullCheck(__this)->m_Font = value; }
int32_t PalvoEngine_UI_FontData_get_fontSize(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FontSize; }
// The font data's own setters store the value as it is: they neither clamp it nor mark a text
// dirty. Code that changes a text already on screen should go through the setters of the text,
// which do the marking.
void PalvoEngine_UI_FontData_set_fontSize(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_FontSize = value; }
int32_t PalvoEngine_UI_FontData_get_fontStyle(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_FontStyle; }
void PalvoEngine_UI_FontData_set_fontStyle(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_FontStyle = value; }
bool PalvoEngine_UI_FontData_get_bestFit(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_BestFit; }
void PalvoEngine_UI_FontData_set_bestFit(FontData* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_BestFit = value; }
int32_t PalvoEngine_UI_FontData_get_minSize(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_MinSize; }
void PalvoEngine_UI_FontData_set_minSize(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_MinSize = value; }
int32_t PalvoEngine_UI_FontData_get_maxSize(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_MaxSize; }
void PalvoEngine_UI_FontData_set_maxSize(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_MaxSize = value; }
int32_t PalvoEngine_UI_FontData_get_alignment(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Alignment; }
void PalvoEngine_UI_FontData_set_alignment(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_Alignment = value; }
bool PalvoEngine_UI_FontData_get_alignByGeometry(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AlignByGeometry; }
void PalvoEngine_UI_FontData_set_alignByGeometry(FontData* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_AlignByGeometry = value; }
bool PalvoEngine_UI_FontData_get_richText(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_RichText; }
void PalvoEngine_UI_FontData_set_richText(FontData* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_RichText = value; }
int32_t PalvoEngine_UI_FontData_get_horizontalOverflow(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalOverflow; }
void PalvoEngine_UI_FontData_set_horizontalOverflow(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_HorizontalOverflow = value; }
int32_t PalvoEngine_UI_FontData_get_verticalOverflow(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalOverflow; }
void PalvoEngine_UI_FontData_set_verticalOverflow(FontData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_VerticalOverflow = value; }
float PalvoEngine_UI_FontData_get_lineSpacing(FontData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_LineSpacing; }
void PalvoEngine_UI_FontData_set_lineSpacing(FontData* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_LineSpacing = value; }

void PalvoEngine_UI_FontData_OnBeforeSerialize(FontData*, const KovraMethodInfo*) {}

void PalvoEngine_UI_FontData_OnAfterDeserialize(FontData* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_FontData_OnAfterLoad(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontData_OnAfterLoad));
}

// Brings loaded values into range: the size within 0 to 300, the minimum no higher than the size
// and the maximum no lower. Loaded values of 500, 20 and 40 for size, minimum and maximum become
// 300, 20 and 300.
void PalvoEngine_UI_FontData_OnAfterLoad(FontData* __this, const KovraMethodInfo*)
{
    // The size must be clamped first because it is a bound for the other two. Once it lies within
    // 0 to 300, both ranges below are well formed.
    NullCheck(__this)->m_FontSize = Clamp(__this->m_FontSize, 0, 300);
    __this->m_MinSize = Clamp(__this->m_MinSize, 0, __this->m_FontSize);
    __this->m_MaxSize = Clamp(__this->m_MaxSize, __this->m_FontSize, 300);
}

// ---- Text: construction, generators, accessors ---------------------------------------------------
void PalvoEngine_UI_Text__ctor(TextGraphic* __this, const KovraMethodInfo*)
{
    // The fields are set before the base constructor runs, so anything that constructor reaches
    // already finds font data, a string and the vertex array.
    NullCheck(__this)->m_FontData = PalvoEngine_UI_FontData_CreateDefault(MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontData_CreateDefault));
    __this->m_Text = As<System_String>(Text(kovra::ids::kLiteral_UIEmpty));
    // Four entries, one for each corner of a quad. OnPopulateMesh reuses this array for each quad
    // instead of allocating one.
    __this->m_TempVerts = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_UIVertex), 4);
    PalvoEngine_UI_MaskableGraphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_MaskableGraphic__ctor));
    __this->m_UseLegacyMeshGeneration = false;
}

// The drawing generator starts with room for the stored string.
PalvoEngine_TextGenerator* PalvoEngine_UI_Text_get_generator(TextGraphic* __this, const KovraMethodInfo*)
{
    // Created at first use and kept for the life of the text. Later changes of the string do not
    // replace it; they only go through Populate.
    if (NullCheck(__this)->m_TextCache == nullptr)
    {
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(kovra::ids::kType_PalvoEngine_TextGenerator));
        // A null string counts as length 0 and takes the constructor without a size.
        const int32_t length = __this->m_Text != nullptr ? System_String_get_Length(__this->m_Text, MethodOf(kovra::ids::kMethod_System_String_get_Length)) : 0;
        if (length != 0)
            PalvoEngine_TextGenerator__ctor_Int32(generator, length, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator__ctor_Int32));
        else
            PalvoEngine_TextGenerator__ctor_0(generator, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator__ctor_0));
        __this->m_TextCache = generator;
    }
    return __this->m_TextCache;
}

// A second generator used only for measuring. The preferred sizes are asked with other extents
// than the drawing uses, and sharing one generator would replace the vertices and settings held
// for drawing.
PalvoEngine_TextGenerator* PalvoEngine_UI_Text_get_layoutGenerator(TextGraphic* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_TextCacheForLayout == nullptr)
    {
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(kovra::ids::kType_PalvoEngine_TextGenerator));
        PalvoEngine_TextGenerator__ctor_0(generator, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator__ctor_0));
        __this->m_TextCacheForLayout = generator;
    }
    return __this->m_TextCacheForLayout;
}

// The font's own texture when its material has one; else the explicit material's; else white.
PalvoEngine_Texture* PalvoEngine_UI_Text_get_mainTexture(TextGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_Font* font = Data(__this)->m_Font;
    if (IsLive(font))
    {
        PalvoEngine_Material* material = PalvoEngine_Font_get_material(font, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_get_material));
        // Each step down to the font's texture is tested for being live, and a failure at any of
        // them falls through to the next source instead of returning null.
        if (IsLive(material))
        {
            PalvoEngine_Texture* texture = PalvoEngine_Material_get_mainTexture(material, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_get_mainTexture));
            if (IsLive(texture)) return texture;
        }
    }
    // Once an explicit material is live its texture is the answer, even if that is null; the base
    // class is asked only when there is no such material.
    if (IsLive(__this->m_Material))
        return PalvoEngine_Material_get_mainTexture(__this->m_Material, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_get_mainTexture));
    return PalvoEngine_UI_Graphic_get_mainTexture(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_get_mainTexture));
}

System_String* PalvoEngine_UI_Text_get_text(TextGraphic* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Text;
}

// Emptying changes no size a layout asks for.
void PalvoEngine_UI_Text_set_text(TextGraphic* __this, System_String* value, const KovraMethodInfo*)
{
    // Null and empty count as the same value, so going from one to the other marks nothing.
    if (System_String_IsNullOrEmpty(value, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty)))
    {
        if (System_String_IsNullOrEmpty(NullCheck(__this)->m_Text, MethodOf(kovra::ids::kMethod_System_String_IsNullOrEmpty))) return;
        // A null value is stored as the literal, so the getter gives a string after this rather
        // than null.
        __this->m_Text = Text(kovra::ids::kLiteral_UIEmpty);
        // Only the vertices are marked here, while a change to a non-empty string marks the layout
        // as well.
        VerticesDirty(__this);
        return;
    }
    // Compared by content, so assigning an equal string held in another object causes no rebuild.
    if (System_String_op_Equality(NullCheck(__this)->m_Text, value, MethodOf(kovra::ids::kMethod_System_String_op_Equality))) return;
    __this->m_Text = value;
    SettingChanged(__this);
}

PalvoEngine_Font* PalvoEngine_UI_Text_get_font(TextGraphic* __this, const KovraMethodInfo*) { return Data(__this)->m_Font; }

// The text moves from the old font's list to the new one's.
void PalvoEngine_UI_Text_set_font(TextGraphic* __this, PalvoEngine_Font* value, const KovraMethodInfo*)
{
    if (PalvoEngine_Object_op_Equality(Data(__this)->m_Font, value, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality))) return;
    // Has to run before the field changes: UntrackText finds the list through the font the text
    // holds now. After the assignment it would search the new font's list and leave the text in
    // the old one.
    PalvoEngine_UI_FontUpdateTracker_UntrackText(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_UntrackText));
    Data(__this)->m_Font = value;
    // TrackText reads the new font from the field, so it must follow the assignment. With a null
    // font it returns at once and the text stays untracked.
    PalvoEngine_UI_FontUpdateTracker_TrackText(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_TrackText));
    // A new font can change the material and texture as well as the vertices and layout, so
    // everything is marked.
    Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

// Generates a getter and a setter for one font-data field. The setter returns early on an equal
// value, which spares a rebuild when the same setting is assigned in each frame; otherwise it
// stores the value unclamped and marks both vertices and layout.
#define PALVO_TEXT_SETTING(Type, name, field)                                                      \
    Type PalvoEngine_UI_Text_get_##name(TextGraphic* __this, const KovraMethodInfo*) { return Data(__this)->field; } \
    void PalvoEngine_UI_Text_set_##name(TextGraphic* __this, Type value, const KovraMethodInfo*)     \
    {                                                                                              \
        if (Data(__this)->field == value) return;                                                  \
        Data(__this)->field = value;                                                               \
        SettingChanged(__this);                                                                    \
    }
// For instance, this line yields get_fontSize and set_fontSize over m_FontSize. Font and
// alignByGeometry are left out of the list because their setters have other work to do after
// storing.
PALVO_TEXT_SETTING(int32_t, fontSize, m_FontSize)
PALVO_TEXT_SETTING(int32_t, fontStyle, m_FontStyle)
PALVO_TEXT_SETTING(bool, richText, m_RichText)
PALVO_TEXT_SETTING(bool, bestFit, m_BestFit)
PALVO_TEXT_SETTING(int32_t, minSize, m_MinSize)
PALVO_TEXT_SETTING(int32_t, maxSize, m_MaxSize)
PALVO_TEXT_SETTING(int32_t, alignment, m_Alignment)
PALVO_TEXT_SETTING(int32_t, horizontalOverflow, m_HorizontalOverflow)
PALVO_TEXT_SETTING(int32_t, verticalOverflow, m_VerticalOverflow)
PALVO_TEXT_SETTING(float, lineSpacing, m_LineSpacing)
#undef PALVO_TEXT_SETTING

bool PalvoEngine_UI_Text_get_alignByGeometry(TextGraphic* __this, const KovraMethodInfo*) { return Data(__this)->m_AlignByGeometry; }

// Geometry alignment moves glyphs inside the rectangle, not the sizes a layout asks for.
void PalvoEngine_UI_Text_set_alignByGeometry(TextGraphic* __this, bool value, const KovraMethodInfo*)
{
    if (Data(__this)->m_AlignByGeometry == value) return;
    Data(__this)->m_AlignByGeometry = value;
    VerticesDirty(__this);
}

// A dynamic font is rasterised at the canvas's scale; a bitmap font is drawn at its own size.
float PalvoEngine_UI_Text_get_pixelsPerUnit(TextGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_Graphic_get_canvas(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_get_canvas));
    // Without a canvas there is no scale to apply, and 1 leaves pixels and units equal.
    if (!IsLive(canvas)) return 1.0f;
    PalvoEngine_Font* font = Data(__this)->m_Font;
    // A missing font is treated like a dynamic one, which also keeps the calls below from being
    // made on a font that is not live.
    if (!IsLive(font) || PalvoEngine_Font_get_dynamic(font, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_get_dynamic)))
        return PalvoEngine_Canvas_get_scaleFactor(canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_get_scaleFactor));
    const int32_t own = PalvoEngine_Font_get_fontSize(font, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_get_fontSize));
    const int32_t asked = Data(__this)->m_FontSize;
    // Either size at zero or below gives 1, which avoids a division by zero here and a factor of
    // zero that callers would later divide by.
    if (asked <= 0 || own <= 0) return 1.0f;
    // A bitmap font made at 32 and asked for at 16 gives 2 pixels per unit. A glyph 32 pixels high
    // is then divided by 2 and covers 16 units.
    return static_cast<float>(own) / static_cast<float>(asked);
}

// Collects the font data and the state of the graphic into one value. Drawing and both preferred
// sizes go through here and differ only in the extents they pass, so a setting added here reaches
// measuring and drawing alike.
PalvoEngine_TextGenerationSettings PalvoEngine_UI_Text_GetGenerationSettings(TextGraphic* __this, PalvoEngine_Vector2 extents, const KovraMethodInfo*)
{
    FontData* data = Data(__this);
    PalvoEngine_TextGenerationSettings s{};
    s.font = data->m_Font;
    // The live test comes first and guards the call on the font. The result is used below for
    // three sizes that only have a meaning when glyphs can be rasterised at a chosen size.
    const bool dynamicFont = IsLive(data->m_Font) && PalvoEngine_Font_get_dynamic(data->m_Font, MethodOf(kovra::ids::kMethod_PalvoEngine_Font_get_dynamic));
    // Read through the virtual slot, so a derived graphic that overrides its colour is respected.
    s.color = Virtual<PalvoEngine_Color>(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_color);
    // A font that is not dynamic gets 0 here and for both best-fit bounds; its scaling comes from
    // pixelsPerUnit instead.
    s.fontSize = dynamicFont ? data->m_FontSize : 0;
    s.lineSpacing = data->m_LineSpacing;
    s.richText = data->m_RichText;
    s.scaleFactor = PalvoEngine_UI_Text_get_pixelsPerUnit(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_pixelsPerUnit));
    s.fontStyle = data->m_FontStyle;
    s.anchor = data->m_Alignment;
    s.alignToGeometry = data->m_AlignByGeometry;
    s.bestFit = data->m_BestFit;
    s.bestFitMinSize = dynamicFont ? data->m_MinSize : 0;
    s.bestFitMaxSize = dynamicFont ? data->m_MaxSize : 0;
    s.updateBounds = false;
    s.verticalMode = data->m_VerticalOverflow;
    s.horizontalMode = data->m_HorizontalOverflow;
    s.extents = extents;
    // The rectangle transform is checked for null because its pivot is read directly. The pivot
    // here is the transform's own, not the one GetAnchorPivot derives from the alignment.
    s.pivot = PalvoEngine_RectTransform_get_pivot(
        NullCheck(PalvoEngine_UI_Graphic_get_rectTransform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_get_rectTransform))),
        MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_pivot));
    s.allowOutOfBounds = false;
    return s;
}

// Turns an alignment into a point of the unit square, with y growing upwards. Values run row by
// row from the top left: the remainder by 3 gives x in halves and the row gives y. Anchor 5 is
// column 2 of row 1, so it yields (1, 0.5).
PalvoEngine_Vector2 PalvoEngine_UI_Text_GetAnchorPivot(int32_t anchor, const KovraMethodInfo*)
{
    switch (anchor)
    {
        case 0: return PalvoEngine_Vector2{0.0f, 1.0f};
        case 1: return PalvoEngine_Vector2{0.5f, 1.0f};
        case 2: return PalvoEngine_Vector2{1.0f, 1.0f};
        case 3: return PalvoEngine_Vector2{0.0f, 0.5f};
        case 4: return PalvoEngine_Vector2{0.5f, 0.5f};
        case 5: return PalvoEngine_Vector2{1.0f, 0.5f};
        case 6: return PalvoEngine_Vector2{0.0f, 0.0f};
        case 7: return PalvoEngine_Vector2{0.5f, 0.0f};
        case 8: return PalvoEngine_Vector2{1.0f, 0.0f};
        // A value outside 0 to 8 is taken as the lower left corner rather than raising.
        default: return PalvoEngine_Vector2{0.0f, 0.0f};
    }
}

// ---- Text: font texture rebuilds, life cycle -----------------------------------------------------
// Inside a rebuild phase a dirty mark would wait a frame: the geometry is redone at once there.
void PalvoEngine_UI_Text_OnFontTextureChanged(TextGraphic* __this, const KovraMethodInfo*)
{
    // A text that is no longer live can still be in a font's list. Its managed fields remain
    // readable, so it can be taken out of the list here.
    if (!IsLive(__this))
    {
        PalvoEngine_UI_FontUpdateTracker_UntrackText(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_UntrackText));
        return;
    }
    // Set while OnPopulateMesh of this same text is running. Without the test, a texture rebuild
    // started by that work would invalidate the generator in use and could enter the mesh code
    // again.
    if (__this->m_DisableFontTextureRebuiltCallback) return;
    // Done before the active test, so an inactive text also drops glyph coordinates that point
    // into the old texture.
    PalvoEngine_TextGenerator_Invalidate(PalvoEngine_UI_Text_get_generator(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_generator)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Invalidate));
    if (!Virtual<bool>(__this, kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive)) return;
    // Either of the two phases is enough to redo the geometry directly; outside both, the ordinary
    // dirty mark is made and the canvas does the work later.
    if (PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingGraphics(MethodOf(kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingGraphics)) ||
        PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingLayout(MethodOf(kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingLayout)))
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_UpdateGeometry);
    else
        Virtual(__this, kovra::ids::kSlot_PalvoEngine_UI_Graphic_SetAllDirty);
}

void PalvoEngine_UI_Text_OnEnable(TextGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_MaskableGraphic_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_MaskableGraphic_OnEnable));
    // The text was not tracked while disabled and may have missed a texture rebuild, so the kept
    // glyph data is dropped and made again.
    PalvoEngine_TextGenerator_Invalidate(PalvoEngine_UI_Text_get_generator(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_generator)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Invalidate));
    PalvoEngine_UI_FontUpdateTracker_TrackText(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_TrackText));
}

void PalvoEngine_UI_Text_OnDisable(TextGraphic* __this, const KovraMethodInfo*)
{
    // Leaving the tracker ends the calls from font rebuilds; when this was the last text of the
    // last font, it also ends the subscription to the font event.
    PalvoEngine_UI_FontUpdateTracker_UntrackText(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FontUpdateTracker_UntrackText));
    PalvoEngine_UI_MaskableGraphic_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_MaskableGraphic_OnDisable));
}

// Without a font the mesh keeps what it had.
void PalvoEngine_UI_Text_UpdateGeometry(TextGraphic* __this, const KovraMethodInfo*)
{
    if (HasFont(__this)) PalvoEngine_UI_Graphic_UpdateGeometry(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_UpdateGeometry));
}

// The generator's list ends with a quad that is never drawn; positions come in pixels.
void PalvoEngine_UI_Text_OnPopulateMesh(TextGraphic* __this, PalvoEngine_UI_VertexHelper* toFill, const KovraMethodInfo*)
{
    // Returns before the helper is cleared, so its content is left as it was.
    if (!HasFont(__this)) return;
    // Populating can make a dynamic font rebuild its texture, and that event comes back to this
    // text through RebuildForFont. The flag makes the text ignore it until the vertices have been
    // read. It belongs to this text alone, so others with the same font are still told.
    __this->m_DisableFontTextureRebuiltCallback = true;
    PalvoEngine_RectTransform* rt = NullCheck(PalvoEngine_UI_Graphic_get_rectTransform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_get_rectTransform)));
    PalvoEngine_Rect rect = PalvoEngine_RectTransform_get_rect(rt, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    PalvoEngine_Vector2 extents = PalvoEngine_Rect_get_size(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_size));
    PalvoEngine_TextGenerationSettings settings =
        PalvoEngine_UI_Text_GetGenerationSettings(__this, extents, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_GetGenerationSettings));
    PalvoEngine_TextGenerator* generator = PalvoEngine_UI_Text_get_generator(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_generator));
    // The string comes through the virtual getter, so a derived class can show something other
    // than the stored text.
    System_String* shown = Virtual<System_String*>(__this, kovra::ids::kSlot_PalvoEngine_UI_Text_get_text);
    PalvoEngine_TextGenerator_Populate(generator, shown, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_Populate));

    PalvoEngine_Vector2 pivot = PalvoEngine_UI_Text_GetAnchorPivot(Data(__this)->m_Alignment, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_GetAnchorPivot));
    // The reference is the point of the rectangle the text is aligned to. For x from -50 to 50, y
    // from -20 to 20 and anchor 1, the pivot is (0.5, 1) and the point is (0, 20).
    PalvoEngine_Vector2 reference{Lerp(PalvoEngine_Rect_get_xMin(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_xMin)),
                                       PalvoEngine_Rect_get_xMax(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_xMax)), pivot.x),
                                  Lerp(PalvoEngine_Rect_get_yMin(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_yMin)),
                                       PalvoEngine_Rect_get_yMax(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_yMax)), pivot.y)};
    PalvoEngine_Vector2 adjusted = PalvoEngine_UI_Graphic_PixelAdjustPoint(__this, reference, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_PixelAdjustPoint));
    // How far the pixel adjustment moved the reference point. If (0, 20) becomes (0.25, 20), each
    // vertex is shifted by (0.25, 0), so the text moves as a whole and the spacing of its glyphs
    // is kept.
    PalvoEngine_Vector2 offset = PalvoEngine_Vector2_op_Subtraction(adjusted, reference, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Subtraction));
    const bool moved = PalvoEngine_Vector2_op_Inequality(offset, PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero)),
                                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Inequality));

    System_Collections_Generic_List_1_PalvoEngine_UIVertex* verts =
        PalvoEngine_TextGenerator_get_verts(generator, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_get_verts));
    // The generator worked at pixelsPerUnit, so its positions are multiplied by the inverse. With
    // a factor of 2, a vertex at pixel 30 lands at 15 units.
    const float unitsPerPixel = 1.0f / PalvoEngine_UI_Text_get_pixelsPerUnit(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_pixelsPerUnit));
    // The last four vertices are left out. A list of 24 gives 20, which is five quads; a list of
    // four or fewer gives no more than zero, and the loop does not run.
    const int32_t count = System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count(
                              verts, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Count)) - 4;
    PalvoEngine_UI_VertexHelper_Clear(toFill, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_VertexHelper_Clear));
    KovraArray* quad = __this->m_TempVerts;
    for (int32_t i = 0; i < count; ++i)
    {
        // The index modulo 4, which gives the corner within the current quad: vertex 6 goes to
        // slot 2.
        const int32_t slot = i & 3;
        PalvoEngine_UIVertex v = System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Item(
            verts, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Item));
        v.position.x *= unitsPerPixel;
        v.position.y *= unitsPerPixel;
        v.position.z *= unitsPerPixel;
        // The offset is already in canvas units, so it is added after the scaling; adding it
        // before would scale the correction too.
        if (moved)
        {
            v.position.x += offset.x;
            v.position.y += offset.y;
        }
        StoreValue<PalvoEngine_UIVertex>(quad, slot, v);
        // The quad is handed over once its fourth corner is stored, at i = 3, 7, 11 and so on. The
        // next four vertices then overwrite the same array.
        if (slot == 3) PalvoEngine_UI_VertexHelper_AddUIVertexQuad(toFill, quad, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_VertexHelper_AddUIVertexQuad));
    }
    // From here on, texture rebuilds reach this text again. A path that left the method earlier
    // with the flag set would stop it from reacting to them.
    __this->m_DisableFontTextureRebuiltCallback = false;
}

// ---- Text: layout element ------------------------------------------------------------------------
void PalvoEngine_UI_Text_CalculateLayoutInputHorizontal(TextGraphic*, const KovraMethodInfo*) {}
// Nothing is prepared in either layout pass because the preferred sizes below are worked out when
// they are asked for.
void PalvoEngine_UI_Text_CalculateLayoutInputVertical(TextGraphic*, const KovraMethodInfo*) {}
float PalvoEngine_UI_Text_get_minWidth(TextGraphic*, const KovraMethodInfo*) { return 0.0f; }
float PalvoEngine_UI_Text_get_minHeight(TextGraphic*, const KovraMethodInfo*) { return 0.0f; }
// The flexible sizes return -1, which no real size can be, whereas the minimum sizes return a true
// 0.
float PalvoEngine_UI_Text_get_flexibleWidth(TextGraphic*, const KovraMethodInfo*) { return -1.0f; }
float PalvoEngine_UI_Text_get_flexibleHeight(TextGraphic*, const KovraMethodInfo*) { return -1.0f; }
int32_t PalvoEngine_UI_Text_get_layoutPriority(TextGraphic*, const KovraMethodInfo*) { return 0; }

// Unbounded: the width of the longest line.
float PalvoEngine_UI_Text_get_preferredWidth(TextGraphic* __this, const KovraMethodInfo*)
{
    // The zero extents mean that the current rectangle plays no part, so the answer does not
    // depend on a width that the layout is about to set.
    PalvoEngine_TextGenerationSettings settings = PalvoEngine_UI_Text_GetGenerationSettings(
        __this, PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero)), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_GetGenerationSettings));
    const float pixels = PalvoEngine_TextGenerator_GetPreferredWidth(PalvoEngine_UI_Text_get_layoutGenerator(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_layoutGenerator)),
                                                                     __this->m_Text, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_GetPreferredWidth));
    // The generator measures in pixels and a layout works in units. With a factor of 2, a line of
    // 180 pixels asks for 90 units.
    return pixels / PalvoEngine_UI_Text_get_pixelsPerUnit(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_pixelsPerUnit));
}

// Wrapped at the current width.
float PalvoEngine_UI_Text_get_preferredHeight(TextGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* rt = NullCheck(PalvoEngine_UI_Graphic_get_rectTransform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_get_rectTransform)));
    PalvoEngine_Rect rect = PalvoEngine_RectTransform_get_rect(rt, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    // Only the width is passed on, since the height is what is being asked for. The result
    // therefore depends on the rectangle's present width, which has to be settled before this is
    // read.
    PalvoEngine_Vector2 extents{PalvoEngine_Rect_get_width(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_width)), 0.0f};
    PalvoEngine_TextGenerationSettings settings =
        PalvoEngine_UI_Text_GetGenerationSettings(__this, extents, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_GetGenerationSettings));
    const float pixels = PalvoEngine_TextGenerator_GetPreferredHeight(PalvoEngine_UI_Text_get_layoutGenerator(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_layoutGenerator)),
                                                                      __this->m_Text, settings, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator_GetPreferredHeight));
    // Divided by the same factor that GetGenerationSettings used as its scale, so measuring and
    // drawing agree on the size.
    return pixels / PalvoEngine_UI_Text_get_pixelsPerUnit(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_get_pixelsPerUnit));
}

// ---- FontUpdateTracker ---------------------------------------------------------------------------
void PalvoEngine_UI_FontUpdateTracker__cctor(const KovraMethodInfo*)
{
    // The object is created with its real type, font to list of texts, while the constructor
    // called on it is the one of the shared object form.
    auto* map = As<FontMap>(NewObject(kovra::ids::kType_System_Collections_Generic_Dictionary_2_PalvoEngine_Font_System_Collections_Generic_List_1_PalvoEngine_UI_Text));
    System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor(map, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor));
    StaticFields<PalvoEngine_UI_FontUpdateTracker_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_FontUpdateTracker))->m_Tracked =
        reinterpret_cast<System_Collections_Generic_Dictionary_2_PalvoEngine_Font_System_Collections_Generic_List_1_PalvoEngine_UI_Text*>(map);
}

// Adds the text to the list of its current font and creates the list when it is the first. The
// text must already hold the font it is to be tracked under. Calling this twice for one font is
// harmless.
void PalvoEngine_UI_FontUpdateTracker_TrackText(TextGraphic* t, const KovraMethodInfo*)
{
    PalvoEngine_Font* font = Data(t)->m_Font;
    // A text without a live font has no list to join; set_font calls this again once a font is
    // assigned.
    if (!IsLive(font)) return;
    TextList* list = ListFor(font);
    if (list == nullptr)
    {
        // The event is subscribed to only when the map is still empty, so this test must come
        // before the new list is added. One handler then serves the lists of all fonts, and a
        // second font adds no second subscription.
        if (TrackedFonts() == 0)
            PalvoEngine_Font_add_textureRebuilt(RebuildHandler(), MethodOf(kovra::ids::kMethod_PalvoEngine_Font_add_textureRebuilt));
        list = As<TextList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Text));
        System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
        System_Collections_Generic_Dictionary_2_System_Object_System_Object_Add(Tracked(), font, As<System_Object>(list),
                                                                               MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_Add));
    }
    // Keeps each text in a list at most once, for example when a text that set_font has tracked is
    // enabled later. A second entry would rebuild it twice and outlive a single removal.
    if (!System_Collections_Generic_List_1_System_Object_Contains(list, t, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Contains)))
        System_Collections_Generic_List_1_System_Object_Add(list, t, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
}

// Takes the text out of the list of the font it holds at the moment of the call, which is why
// set_font calls it before assigning the new one.
void PalvoEngine_UI_FontUpdateTracker_UntrackText(TextGraphic* t, const KovraMethodInfo*)
{
    PalvoEngine_Font* font = Data(t)->m_Font;
    if (!IsLive(font)) return;
    TextList* list = ListFor(font);
    // No list means no text is tracked for this font, so a repeated call changes nothing.
    if (list == nullptr) return;
    System_Collections_Generic_List_1_System_Object_Remove(list, t, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Remove));
    // Other texts still use the font, so its entry and the subscription both stay.
    if (System_Collections_Generic_List_1_System_Object_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count)) != 0) return;
    // The empty list is dropped so that the number of map entries equals the number of fonts in
    // use, which the test below and the one in TrackText rely on.
    System_Collections_Generic_Dictionary_2_System_Object_System_Object_Remove(Tracked(), font,
                                                                              MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_Remove));
    // The handler leaves the event with the last font. The next TrackText finds the map empty and
    // subscribes again.
    if (TrackedFonts() == 0)
        PalvoEngine_Font_remove_textureRebuilt(RebuildHandler(), MethodOf(kovra::ids::kMethod_PalvoEngine_Font_remove_textureRebuilt));
}

// A text may leave the list while it is told: the count is read again at each step.
void PalvoEngine_UI_FontUpdateTracker_RebuildForFont(PalvoEngine_Font* f, const KovraMethodInfo*)
{
    TextList* list = ListFor(f);
    // The event can name a font that no text here uses, and then there is nothing to tell.
    if (list == nullptr) return;
    for (int32_t i = 0;
         i < System_Collections_Generic_List_1_System_Object_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count)); ++i)
    {
        auto* t = reinterpret_cast<TextGraphic*>(
            System_Collections_Generic_List_1_System_Object_get_Item(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item)));
        // This call can take the text out of the very list being walked, and drop the list from
        // the map if it was the last. The loop holds the list itself, so it goes on with it and
        // ends when the count is reached.
        PalvoEngine_UI_Text_OnFontTextureChanged(t, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Text_OnFontTextureChanged));
    }
}
