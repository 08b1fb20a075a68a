// Internal calls of PalvoEngine.Font and PalvoEngine.TextGenerator over the text module, and the
// notice that tells scripts a font's texture was rebuilt.
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "KovraSet/Layouts.h"
#include "Runtime/Mono/GraphicsBindingSupport.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/TextManagedClasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

using TextRendering::NativeTextGenerator;

// CopyIntoList copies these records byte for byte into managed arrays, so both sides must agree in
// layout. Size alone would not notice two fields swapped, hence the offsets; a mismatch stops the
// build instead of giving scripts a colour read from other bytes.
static_assert(sizeof(PalvoEngine_UIVertex) == sizeof(TextRendering::TextVertex) &&
                  offsetof(PalvoEngine_UIVertex, color) == offsetof(TextRendering::TextVertex, color) &&
                  offsetof(PalvoEngine_UIVertex, uv0) == offsetof(TextRendering::TextVertex, uv0) &&
                  offsetof(PalvoEngine_UIVertex, tangent) == offsetof(TextRendering::TextVertex, tangent),
              "the managed UIVertex is the text vertex");
static_assert(sizeof(PalvoEngine_UICharInfo) == sizeof(TextRendering::TextCharInfo) &&
                  offsetof(PalvoEngine_UICharInfo, charWidth) == offsetof(TextRendering::TextCharInfo, charWidth),
              "the managed UICharInfo");
static_assert(sizeof(PalvoEngine_UILineInfo) == sizeof(TextRendering::TextLineInfo) &&
                  offsetof(PalvoEngine_UILineInfo, topY) == offsetof(TextRendering::TextLineInfo, topY),
              "the managed UILineInfo");

namespace
{
// ---------------------------------------------------------------------------------------------
// Font

TextRenderingPrivate::Font* FontOf(PalvoEngine_Font* self)
{
    // Callers use the result without a null check and rely on the raise for a wrapper that has no
    // native font.
    return ScriptingGetNativeOrThrow<TextRenderingPrivate::Font>(self);
}

PalvoEngine_Material* Font_GetMaterial(PalvoEngine_Font* self)
{
    Material* material = FontOf(self)->m_DefaultMaterial;
    // A font without a default material gives the script null, not an exception.
    return material != nullptr ? static_cast<PalvoEngine_Material*>(GetOrCreateManagedWrapper(material)) : nullptr;
}
// The argument is one UTF-16 unit. A character beyond U+FFFF, such as U+1F600, reaches scripts as
// the two units D83D and DE00 and cannot be asked for in one call.
int32_t Font_HasCharacter(PalvoEngine_Font* self, char16_t c) { return FontOf(self)->HasCharacter(static_cast<int32_t>(c)) ? 1 : 0; }
// There is no separate flag for a dynamic font: the value -2 in m_ConvertCase marks one, and every
// other value answers 0.
int32_t Font_GetDynamic(PalvoEngine_Font* self) { return FontOf(self)->m_ConvertCase == -2 ? 1 : 0; }
int32_t Font_GetFontSize(PalvoEngine_Font* self) { return FontOf(self)->m_FontSize; }

void InvokeTextureRebuilt(TextRenderingPrivate::Font& font)
{
    // RegisterTextBindings sets this handler before the runtime starts, so a rebuild can arrive
    // while there is no runtime to call.
    if (!IsScriptingRuntimeInitialized())
        return;
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(&font);
    const ScriptingMethod* method = TextManagedClasses::Get().invokeTextureRebuilt;
    if (wrapper == nullptr || method == nullptr)
        return;
    // The font's wrapper is passed as the argument and the invocation's object stays null, so the
    // managed method has to be static. The instance ID ties a logged exception to this font.
    ScriptingInvocation invocation(method);
    invocation.logInstanceID = font.GetInstanceID();
    invocation.arguments.AddObject(wrapper);
    invocation.Invoke(0);
}

// ---------------------------------------------------------------------------------------------
// TextGenerator

NativeTextGenerator* GeneratorOf(PalvoEngine_TextGenerator* self)
{
    // m_Ptr is 0 before Init and again after Dispose, so both cases raise here instead of reaching
    // a native generator. The raise must not return, since the cast below relies on a valid
    // pointer.
    if (self == nullptr || self->m_Ptr == 0)
        ScriptingRaiseNullReference("GetRef");
    return reinterpret_cast<NativeTextGenerator*>(self->m_Ptr);
}

// The generators scripts hold: no finaliser runs after the runtime shut down, so what is left
// then is freed with it. Finalisers run on their own thread, hence the lock.
std::mutex s_HeldGeneratorsLock;
// Init adds a generator and Dispose takes it out before deleting it. One deleted while still in
// the set would be deleted again at shutdown.
std::unordered_set<NativeTextGenerator*> s_HeldGenerators;

void TextGenerator_Init(PalvoEngine_TextGenerator* self)
{
    if (self == nullptr)
        ScriptingRaiseNullReference("GetRef");
    // The managed object keeps only the raw address, which the garbage collector does not follow:
    // the generator lives until Dispose or the release at shutdown deletes it.
    auto* generator = new NativeTextGenerator();
    {
        std::lock_guard<std::mutex> lock(s_HeldGeneratorsLock);
        s_HeldGenerators.insert(generator);
    }
    self->m_Ptr = reinterpret_cast<intptr_t>(generator);
}

// The pointer is cleared: a second dispose does nothing and later calls raise.
void TextGenerator_Dispose(PalvoEngine_TextGenerator* self)
{
    if (self == nullptr || self->m_Ptr == 0)
        return;
    auto* generator = reinterpret_cast<NativeTextGenerator*>(self->m_Ptr);
    self->m_Ptr = 0;
    {
        std::lock_guard<std::mutex> lock(s_HeldGeneratorsLock);
        s_HeldGenerators.erase(generator);
    }
    // Deleted outside the lock, which guards only the set: other threads need not wait for the
    // destructor.
    delete generator;
}

int32_t TextGenerator_Populate(PalvoEngine_TextGenerator* self, System_String* text, PalvoEngine_Font* font, PalvoEngine_Color* color, int32_t fontSize,
                               float scaleFactor, float lineSpacing, int32_t style, int32_t richText, int32_t bestFit, int32_t minSize, int32_t maxSize,
                               int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds, int32_t anchor, float extentsX, float extentsY,
                               float pivotX, float pivotY, int32_t generateOutOfBounds, int32_t alignByGeometry)
{
    NativeTextGenerator* generator = GeneratorOf(self);
    TextRendering::TextGenerationSettings settings;
    // Read directly instead of through FontOf, so a null font or an empty cached pointer does not
    // raise: the generator gets a null font in its settings and decides what to do.
    Object* native = font != nullptr ? reinterpret_cast<Object*>(static_cast<PalvoEngine_Object*>(font)->m_CachedPtr) : nullptr;
    // The type is checked before the downcast; a native object that is not a font counts as no
    // font.
    settings.font = native != nullptr && native->IsDerivedFrom<TextRenderingPrivate::Font>() ? static_cast<TextRenderingPrivate::Font*>(native) : nullptr;
    // A null colour leaves the default of the settings in place.
    if (color != nullptr)
        settings.color = ColorRGBAf(color->r, color->g, color->b, color->a);
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = style;
    // Managed booleans arrive as 32-bit integers, and any non-zero value counts as true, here and
    // for the other switches.
    settings.richText = richText != 0;
    settings.bestFit = bestFit != 0;
    settings.minSize = minSize;
    settings.maxSize = maxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds != 0;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    settings.alignByGeometry = alignByGeometry != 0;
    // Null text is laid out as empty text. Because the result is handed on as a C string, a U+0000
    // inside the managed string ends the text there. The local string keeps the buffer alive
    // during Populate.
    const std::string utf8 = text != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(text)) : std::string();
    return generator->Populate(utf8.c_str(), settings) ? 1 : 0;
}

void TextGenerator_GetRectExtents(PalvoEngine_TextGenerator* self, PalvoEngine_Rect* value)
{
    // Fetched before the check of the output pointer, so a disposed generator raises even when
    // there is nowhere to store the result.
    const Rectf r = GeneratorOf(self)->GetRectExtents();
    if (value != nullptr)
        *value = PalvoEngine_Rect{r.x, r.y, r.width, r.height};
}

int32_t TextGenerator_GetVertexCount(PalvoEngine_TextGenerator* self) { return GeneratorOf(self)->GetVertexCount(); }
int32_t TextGenerator_GetLineCount(PalvoEngine_TextGenerator* self) { return GeneratorOf(self)->GetLineCount(); }

// One instantiation stands in for every List<T>: the fields used here are the reference to the
// array and two integers, which lie at the same place whatever the element type.
typedef System_Collections_Generic_List_1_System_Object ResultList;

// The list is checked before the generator.
NativeTextGenerator* ListTarget(PalvoEngine_TextGenerator* self, System_Object* list)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    return GeneratorOf(self);
}

// The native list into the managed one: a new array of exactly n elements only when the held one
// is shorter; the count becomes n and the version moves on.
template<class T>
void CopyIntoList(System_Object* list, const std::vector<T>& items, ScriptingClass* elementClass)
{
    // The cast below is valid only for a generic list, so any other object is refused before its
    // fields are touched. This tells nothing about the element type.
    if (!ScriptingClassIsGenericList(ScriptingObjectGetClass(list)))
        ScriptingRaiseArgumentException("The list argument is not a List<T>.");
    auto* view = reinterpret_cast<ResultList*>(list);
    const int32_t n = static_cast<int32_t>(items.size());
    // With 10 items and a held array of 16, the array is kept, its first 10 elements are
    // overwritten and the other 6 stay as they were, beyond the count. With 20 items a new array
    // of 20 replaces it. A kept array must have elements of exactly sizeof(T), or the copy would
    // not line up with them.
    if (view->_items == nullptr || ScriptingArrayLength(view->_items) < n)
    {
        // The class is needed only to create an array, so a list with enough room is filled even
        // when the class was not found.
        if (elementClass == nullptr)
            ScriptingRaiseArgumentException("The list's element class is not loaded.");
        view->_items = ScriptingArrayNew(elementClass, static_cast<int32_t>(sizeof(T)), n);
    }
    else if (ScriptingClassGetElementSize(ScriptingObjectGetClass(view->_items)) != sizeof(T))
        ScriptingRaiseArgumentException("The list's elements are not of the expected type.");
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0)
        std::memcpy(ValueArrayElements<T>(view->_items), items.data(), sizeof(T) * static_cast<size_t>(n));
    view->_size = n;
    // List enumerators compare this number: a foreach already under way over the list then throws
    // at its next step instead of reading replaced elements.
    view->_version += 1;
}

void TextGenerator_GetVertices(PalvoEngine_TextGenerator* self, System_Object* list)
{
    // ListTarget is evaluated as an argument, so a null list or a disposed generator raises before
    // CopyIntoList looks at the list's class.
    CopyIntoList(list, ListTarget(self, list)->vertices, TextManagedClasses::Get().uiVertex);
}
void TextGenerator_GetCharacters(PalvoEngine_TextGenerator* self, System_Object* list)
{
    CopyIntoList(list, ListTarget(self, list)->characters, TextManagedClasses::Get().uiCharInfo);
}
void TextGenerator_GetLines(PalvoEngine_TextGenerator* self, System_Object* list)
{
    CopyIntoList(list, ListTarget(self, list)->lines, TextManagedClasses::Get().uiLineInfo);
}

}  // namespace

// Before the registrars of the engine call list, so that a test's doubles can take a name over.
void ReleaseTextGeneratorsHeldByScripts()
{
    std::unordered_set<NativeTextGenerator*> held;
    {
        std::lock_guard<std::mutex> lock(s_HeldGeneratorsLock);
        // Swapping leaves the shared set empty, so a second call frees nothing, and the deletions
        // run without the lock.
        held.swap(s_HeldGenerators);
    }
    for (NativeTextGenerator* generator : held)
        delete generator;
}

void RegisterTextBindings()
{
    // The string has to match the managed method's full name, and the function its parameters:
    // structs by pointer, booleans as int32_t. Nothing in these functions checks that at run time.
    ScriptingAddInternalCall("PalvoEngine.Font::get_material", PalvoEngine_Font_get_material, &Font_GetMaterial);
    ScriptingAddInternalCall("PalvoEngine.Font::HasCharacter", PalvoEngine_Font_HasCharacter, &Font_HasCharacter);
    ScriptingAddInternalCall("PalvoEngine.Font::get_dynamic", PalvoEngine_Font_get_dynamic, &Font_GetDynamic);
    ScriptingAddInternalCall("PalvoEngine.Font::get_fontSize", PalvoEngine_Font_get_fontSize, &Font_GetFontSize);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::Init", PalvoEngine_TextGenerator_Init, &TextGenerator_Init);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::Dispose_cpp", PalvoEngine_TextGenerator_Dispose_cpp, &TextGenerator_Dispose);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp,
                             &TextGenerator_Populate);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::INTERNAL_get_rectExtents", PalvoEngine_TextGenerator_INTERNAL_get_rectExtents,
                             &TextGenerator_GetRectExtents);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::get_vertexCount", PalvoEngine_TextGenerator_get_vertexCount, &TextGenerator_GetVertexCount);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetVerticesInternal", PalvoEngine_TextGenerator_GetVerticesInternal, &TextGenerator_GetVertices);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetCharactersInternal", PalvoEngine_TextGenerator_GetCharactersInternal,
                             &TextGenerator_GetCharacters);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::get_lineCount", PalvoEngine_TextGenerator_get_lineCount, &TextGenerator_GetLineCount);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetLinesInternal", PalvoEngine_TextGenerator_GetLinesInternal, &TextGenerator_GetLines);
    // The text module calls back through this pointer when a font's texture is rebuilt, so it
    // needs no knowledge of the scripting side.
    TextRendering::SetFontTextureRebuiltHandler(&InvokeTextureRebuilt);
}
