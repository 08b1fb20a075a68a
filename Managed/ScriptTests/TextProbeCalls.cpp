// The text probe's internal call: the scripts' TextGenerator over the built-in font, its results
// printed and drawn on the canvas elements "Plain" and "Rich".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
// Registers one internal call that runs a TextGenerator twice, first over the plain string "II"
// and then over a rich text string, and reads the results back through managed lists. Both runs
// print measurements as probe lines and turn the generated vertices into a mesh for a canvas
// renderer found by its object's name. The generator, the settings and the vertex and character
// lists serve both runs, so the plain results are printed and drawn before the second Populate. A
// missing font ends the call early, while a missing canvas element skips just that drawing.
typedef System_Collections_Generic_List_1_PalvoEngine_UIVertex VertexList;
typedef System_Collections_Generic_List_1_PalvoEngine_UICharInfo CharacterList;
typedef System_Collections_Generic_List_1_PalvoEngine_UILineInfo LineList;

// Keeps the line in ProbeLines() as well as printing it. The flush pushes it out at once, so lines
// already emitted are not lost in the stdio buffer if the process ends abruptly.
void EmitTextLine(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

// 0 for -0: a flipped top of 0 prints as 0.
std::string Number(float value)
{
    char text[32];
    // Adding +0.0f turns -0.0f into +0.0f and leaves other values as they are; without it %g would
    // print "-0".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value + 0.0f));
    return text;
}

// The object is allocated from its class first and its translated constructor is then called by
// hand with capacity 0. The type, the constructor and the method id must all name the same list
// type as L, because the cast checks nothing.
template<class L>
L* NewList(int32_t type, void (*ctor)(L*, int32_t, const KovraMethodInfo*), uint32_t method)
{
    auto* list = reinterpret_cast<L*>(ScriptingObjectNew(kovra::vm::MetadataCache::GetClassFromTypeIndex(type)));
    ctor(list, 0, MethodOf(method));
    return list;
}

// Address of the first element of the list's backing array, or null when there is no array. T must
// be the list's element type, since sizeof(T) sets the stride. The array can be longer than the
// list, so callers bound their reads with _size, and the pointer goes stale once the list moves to
// a larger array.
template<class T, class L>
const T* Items(L* list)
{
    return list->_items != nullptr ? static_cast<const T*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArray*>(list->_items), 0, sizeof(T)))
                                   : nullptr;
}

// Matches the name of the GameObject that carries the renderer. Renderers without a GameObject are
// skipped, and the first match wins when several share the name.
UI::CanvasRenderer* FindRenderer(const char* name)
{
    std::vector<Object*> renderers;
    Object::CollectObjectsOfClass(UI::CanvasRenderer::kClassID, renderers, true);
    for (Object* object : renderers)
    {
        auto* renderer = static_cast<UI::CanvasRenderer*>(object);
        Palvo::GameObject* go = renderer->GetGameObjectPtr();
        if (go != nullptr && std::strcmp(go->GetName(), name) == 0)
            return renderer;
    }
    return nullptr;
}

// Two triangles per character quad (the end marker is not drawn).
void Show(const char* element, const PalvoEngine_UIVertex* vertices, int32_t count, TextRenderingPrivate::Font& font)
{
    UI::CanvasRenderer* renderer = FindRenderer(element);
    if (renderer == nullptr)
    {
        EmitTextLine(std::string("TextProbe: no ") + element);
        return;
    }
    // The last four vertices are the end marker's quad: a count of 12 leaves 8 to draw, two quads.
    // A count below four gives 0, so the copy loop never touches vertices, which may then be null.
    const int32_t drawn = count >= 4 ? count - 4 : 0;
    std::vector<Vector3f> positions(static_cast<size_t>(drawn));
    std::vector<ColorRGBA32> colors(static_cast<size_t>(drawn));
    std::vector<float> uvs(2 * static_cast<size_t>(drawn));
    std::vector<uint16_t> triangles;
    for (int32_t k = 0; k < drawn; ++k)
    {
        const PalvoEngine_UIVertex& v = vertices[k];
        positions[k] = Vector3f(v.position.x, v.position.y, v.position.z);
        colors[k] = ColorRGBA32(v.color.r, v.color.g, v.color.b, v.color.a);
        uvs[2 * k] = v.uv0.x;
        uvs[2 * k + 1] = v.uv0.y;
    }
    // The bound admits whole quads only: drawn = 8 gives q = 0 and 4, and so would 10.
    for (int32_t q = 0; q + 3 < drawn; q += 4)
    {
        const uint16_t b = static_cast<uint16_t>(q);
        // For q = 4 the triangles are 5, 6, 4 and 6, 7, 4. They share the diagonal 4-6 and turn
        // the same way round.
        const uint16_t quad[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 3), b};
        triangles.insert(triangles.end(), quad, quad + 6);
    }
    // Positions, colours and UVs are passed with the same count, one entry per vertex. The indices
    // follow the vertices they refer to, and the bounds come last because they are computed from
    // the finished mesh.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    mesh->SetName(element);
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(drawn));
    mesh->SetColors32(colors.data(), static_cast<uint32_t>(drawn));
    mesh->SetUVs(0, uvs.data(), 2, static_cast<uint32_t>(drawn));
    mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    renderer->SetMesh(mesh);
    // The slot count is set before slot 0 is filled. The font's texture goes on the renderer and
    // not into the default canvas material, which stays as it is.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(UI::Canvas::GetDefaultCanvasMaterial(), 0);
    renderer->SetTexture(font.m_Texture);
    renderer->SetColor(ColorRGBAf(1, 1, 1, 1));
}

void TextProbe_PopulateAndShow()
{
    Object* object = GetBuiltinResources().GetResource(TextRenderingPrivate::Font::kClassID, "Arial.ttf");
    // Both the lookup and the type are checked here, since the static_cast below would accept any
    // object.
    if (object == nullptr || !object->IsDerivedFrom<TextRenderingPrivate::Font>())
    {
        EmitTextLine("TextProbe: no built-in font");
        return;
    }
    TextRenderingPrivate::Font& font = *static_cast<TextRenderingPrivate::Font*>(object);

    // Value-initialised, so fields not set below are zero, false or null. In particular richText
    // is false for the first run.
    PalvoEngine_TextGenerationSettings settings{};
    settings.font = static_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(&font));
    settings.color = PalvoEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = 64;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.anchor = 0;
    // With the pivot at (0, 1) the 200 by 100 box spans x from 0 to 200 and y from -100 to 0, so
    // the text starts at the origin and runs downwards.
    settings.extents = PalvoEngine_Vector2{200.0f, 100.0f};
    settings.pivot = PalvoEngine_Vector2{0.0f, 1.0f};

    auto* generator = As<PalvoEngine_TextGenerator>(NewObject(ids::kType_PalvoEngine_TextGenerator));
    PalvoEngine_TextGenerator__ctor_0(generator, MethodOf(ids::kMethod_PalvoEngine_TextGenerator__ctor_0));
    VertexList* vertices = NewList<VertexList>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex,
                                               &System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32,
                                               ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32);
    CharacterList* characters = NewList<CharacterList>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UICharInfo,
                                                       &System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32,
                                                       ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32);
    LineList* lines = NewList<LineList>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UILineInfo,
                                        &System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32,
                                        ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32);

    // Populate has to come before the getters, which read what it generated. Its result is printed
    // as "valid" and does not stop the rest.
    const bool valid = PalvoEngine_TextGenerator_Populate(generator, reinterpret_cast<System_String*>(ScriptingStringNew("II")), settings, nullptr);
    PalvoEngine_TextGenerator_GetVertices(generator, vertices, nullptr);
    PalvoEngine_TextGenerator_GetCharacters(generator, characters, nullptr);
    PalvoEngine_TextGenerator_GetLines(generator, lines, nullptr);
    const PalvoEngine_Rect extents = PalvoEngine_TextGenerator_get_rectExtents(generator, nullptr);
    char line[256];
    std::snprintf(line, sizeof(line), "TextProbe II: valid %s, vertices %d, lines %d, extents %.1f x %.1f", valid ? "True" : "False",
                  PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr), PalvoEngine_TextGenerator_get_lineCount(generator, nullptr),
                  static_cast<double>(extents.m_Width), static_cast<double>(extents.m_Height));
    EmitTextLine(line);
    // The array may exist while the list is empty, so the size is tested besides the pointer.
    if (const PalvoEngine_UILineInfo* first = Items<PalvoEngine_UILineInfo>(lines); first != nullptr && lines->_size > 0)
    {
        std::snprintf(line, sizeof(line), "TextProbe II line 0: first %d, height %d, top %s", first->startCharIdx, first->height, Number(first->topY).c_str());
        EmitTextLine(line);
    }
    // Carets and widths are gathered in one pass but kept in two strings, so the line shows all
    // caret positions first and then all widths. Without characters the two headings are still
    // printed.
    std::string carets = "TextProbe II carets", widths = "widths";
    const PalvoEngine_UICharInfo* c = Items<PalvoEngine_UICharInfo>(characters);
    for (int32_t k = 0; c != nullptr && k < characters->_size; ++k)
    {
        carets += " " + Number(c[k].cursorPos.x);
        widths += " " + Number(c[k].charWidth);
    }
    EmitTextLine(carets + ", " + widths);
    Show("Plain", Items<PalvoEngine_UIVertex>(vertices), vertices->_size, font);

    // The second run changes nothing but this flag and the string.
    settings.richText = true;
    PalvoEngine_TextGenerator_Populate(generator, reinterpret_cast<System_String*>(ScriptingStringNew("<color=#ff0000ff>I</color>I")), settings, nullptr);
    PalvoEngine_TextGenerator_GetVertices(generator, vertices, nullptr);
    PalvoEngine_TextGenerator_GetCharacters(generator, characters, nullptr);
    c = Items<PalvoEngine_UICharInfo>(characters);
    if (c != nullptr && characters->_size > 26)
    {
        std::snprintf(line, sizeof(line), "TextProbe rich: vertices %d, carets 17: %s, 26: %s", PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr),
                      Number(c[17].cursorPos.x).c_str(), Number(c[26].cursorPos.x).c_str());
        EmitTextLine(line);
    }
    Show("Rich", Items<PalvoEngine_UIVertex>(vertices), vertices->_size, font);
    // Nothing finalises it before the runtime goes at shutdown.
    PalvoEngine_TextGenerator_Dispose(generator, nullptr);
}

void RegisterTextProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.TextProbe::PopulateAndShow", ScriptTests_TextProbe_PopulateAndShow, &TextProbe_PopulateAndShow);
}

// A static object, so its constructor receives the registering function during static
// initialisation, without a call from elsewhere in this code.
EngineCallRegistrar s_TextProbeCalls(&RegisterTextProbeCalls);
}  // namespace
