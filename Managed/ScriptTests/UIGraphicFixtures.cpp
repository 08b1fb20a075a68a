// Hand-written translated code of the UI graphic and layout fixtures and the UI core probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/UIGraphicFixtures.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// Records how graphics are populated and how layout passes run. The quad graphics add their name
// and vertex count to the shared UIPopulations() list, while the mesh and layout probes write to
// ProbeLines(). LayoutPassProbe collects the passes of a rebuild in one number and prints them at
// the last pass. UICoreProbe reads and empties the population list from its second Update on and
// sets the colour of "Swatch" in updates 3 and 4, so the following report shows what that caused.
std::vector<std::string>& UIPopulations()
{
    static std::vector<std::string> populations;
    return populations;
}

namespace
{
void Log(int32_t id, const std::string& what)
{
    ProbeLines().push_back(std::to_string(id) + " " + what);
}


// The game object's name; the fixtures' names are plain ASCII.
std::string NameOf(void* component)
{
    auto* c = static_cast<PalvoEngine_Component*>(component);
    PalvoEngine_GameObject* go = PalvoEngine_Component_get_gameObject(c, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
    System_String* name = PalvoEngine_Object_get_name(go, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
    std::string text;
    const char16_t* chars = reinterpret_cast<const char16_t*>(&NullCheck(name)->start_char);
    // Any unit outside ASCII becomes a question mark, so a character stored as a surrogate pair
    // gives two of them.
    for (int32_t i = 0; i < name->length; ++i) text += chars[i] < 128 ? char(chars[i]) : '?';
    return text;
}

void Record(PalvoEngine_UI_Graphic* graphic, PalvoEngine_UI_VertexHelper* vh)
{
    // The base class has to fill the helper first, or the count below would miss its vertices. It
    // is called by its own name and not through the virtual slot, which would lead back into the
    // override that called Record. Four vertices on "Swatch" are stored as "Swatch 4".
    PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper(graphic, vh, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper));
    UIPopulations().push_back(NameOf(graphic) + " " + std::to_string(PalvoEngine_UI_VertexHelper_get_currentVertCount(vh, nullptr)));
}
}

void ScriptTests_QuadGraphic__ctor(ScriptTests_QuadGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic__ctor));
}

void ScriptTests_QuadGraphic_OnPopulateMesh(ScriptTests_QuadGraphic* __this, PalvoEngine_UI_VertexHelper* vh, const KovraMethodInfo*)
{
    Record(__this, vh);
}

void ScriptTests_ModernQuadGraphic__ctor(ScriptTests_ModernQuadGraphic* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic__ctor));
    // The one difference from QuadGraphic. It follows the base constructor so that nothing done
    // there can undo it.
    PalvoEngine_UI_Graphic_set_useLegacyMeshGeneration(__this, false, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic_set_useLegacyMeshGeneration));
}

void ScriptTests_ModernQuadGraphic_OnPopulateMesh(ScriptTests_ModernQuadGraphic* __this, PalvoEngine_UI_VertexHelper* vh, const KovraMethodInfo*)
{
    Record(__this, vh);
}

void ScriptTests_MeshModifierProbe__ctor(ScriptTests_MeshModifierProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_MeshModifierProbe_ModifyMesh_Mesh(ScriptTests_MeshModifierProbe* __this, PalvoEngine_Mesh*, const KovraMethodInfo*)
{
    // The overload for a finished mesh only logs; extraVertices has no effect on this path.
    Log(__this->id, "modify-mesh");
}

void ScriptTests_MeshModifierProbe_ModifyMesh_VertexHelper(ScriptTests_MeshModifierProbe* __this, PalvoEngine_UI_VertexHelper* verts, const KovraMethodInfo*)
{
    // The count is logged before anything is added, so it shows what the modifier was given. With
    // 4 vertices coming in and extraVertices at 2, the line ends in "modify 4" and the helper
    // leaves with 6.
    Log(__this->id, "modify " + std::to_string(PalvoEngine_UI_VertexHelper_get_currentVertCount(verts, nullptr)));
    // Adds bare vertices and no triangles. An extraVertices of zero or less adds nothing.
    for (int32_t i = 0; i < __this->extraVertices; ++i)
        PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(verts, PalvoEngine_Vector3{float(i), 0, 0}, PalvoEngine_Color32{255, 255, 255, 255}, PalvoEngine_Vector2{0, 0},
                                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2));
}

void ScriptTests_SizeReporter__ctor(ScriptTests_SizeReporter* __this, const KovraMethodInfo*)
{
    // Starting at -1 keeps a size nobody has set apart from one set to 0. The fields are filled
    // before the base constructor runs, which is the order C# gives field initializers.
    __this->minW = __this->prefW = __this->flexW = __this->minH = __this->prefH = __this->flexH = -1;
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Both calculate calls only leave a line. The getters below return the stored fields, so the sizes
// do not depend on whether a calculation has run.
void ScriptTests_SizeReporter_CalculateLayoutInputHorizontal(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { Log(__this->id, "calc-h"); }
void ScriptTests_SizeReporter_CalculateLayoutInputVertical(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { Log(__this->id, "calc-v"); }
float ScriptTests_SizeReporter_get_minWidth(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->minW; }
float ScriptTests_SizeReporter_get_preferredWidth(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->prefW; }
float ScriptTests_SizeReporter_get_flexibleWidth(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->flexW; }
float ScriptTests_SizeReporter_get_minHeight(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->minH; }
float ScriptTests_SizeReporter_get_preferredHeight(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->prefH; }
float ScriptTests_SizeReporter_get_flexibleHeight(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->flexH; }
int32_t ScriptTests_SizeReporter_get_layoutPriority(ScriptTests_SizeReporter* __this, const KovraMethodInfo*) { return __this->priority; }

void ScriptTests_GroupProbe__ctor(ScriptTests_GroupProbe* __this, const KovraMethodInfo*)
{
    // Going through SizeReporter's constructor gives the group the same -1 sizes; its calculate
    // calls and set calls are then logged under one id.
    ScriptTests_SizeReporter__ctor(__this, MethodOf(kovra::ids::kMethod_ScriptTests_SizeReporter__ctor));
}

void ScriptTests_GroupProbe_SetLayoutHorizontal(ScriptTests_GroupProbe* __this, const KovraMethodInfo*) { Log(__this->id, "set-h"); }
void ScriptTests_GroupProbe_SetLayoutVertical(ScriptTests_GroupProbe* __this, const KovraMethodInfo*) { Log(__this->id, "set-v"); }

void ScriptTests_SelfControllerProbe__ctor(ScriptTests_SelfControllerProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The words differ from GroupProbe's "set-h" and "set-v", so the two kinds of controller can be
// told apart in one log.
void ScriptTests_SelfControllerProbe_SetLayoutHorizontal(ScriptTests_SelfControllerProbe* __this, const KovraMethodInfo*) { Log(__this->id, "self-h"); }
void ScriptTests_SelfControllerProbe_SetLayoutVertical(ScriptTests_SelfControllerProbe* __this, const KovraMethodInfo*) { Log(__this->id, "self-v"); }

// ---- LayoutPassProbe: the passes of one rebuild as digits, printed at the last one -------------------
namespace
{
// Indexed by pass number. Passes count from 1, so that each is a nonzero digit in m_Passes, and
// slot 0 only fills the gap.
const char* const kPassNames[] = {"", "calc-h", "set-h", "calc-v", "set-v"};

void Pass(ScriptTests_LayoutPassProbe* probe, int32_t pass)
{
    // Appends the pass as a decimal digit: 1, 2, 3, 4 build up 1, 12, 123, 1234. A pass that runs
    // twice shows up twice, as in 11234.
    probe->m_Passes = probe->m_Passes * 10 + pass;
    // Vertical set is taken as the end of a rebuild. Digits from one that stops earlier stay and
    // appear at the front of the next line.
    if (pass != 4) return;
    std::string digits = std::to_string(probe->m_Passes), line = "UICoreProbe " + NameOf(probe);
    for (char d : digits) line += std::string(" ") + kPassNames[d - '0'];
    // Without the reset the next rebuild's digits would be added behind these.
    probe->m_Passes = 0;
    EmitProbeLine(line);
}
}

void ScriptTests_LayoutPassProbe__ctor(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

void ScriptTests_LayoutPassProbe_OnEnable(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    PalvoEngine_Transform* t = PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    // Requests a rebuild of the probe's own rect when it is enabled, so its passes do not depend
    // on another component asking for layout.
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(AsInstance<PalvoEngine_RectTransform>(t, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform)),
                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild));
}

void ScriptTests_LayoutPassProbe_CalculateLayoutInputHorizontal(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*) { Pass(__this, 1); }
void ScriptTests_LayoutPassProbe_SetLayoutHorizontal(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*) { Pass(__this, 2); }
void ScriptTests_LayoutPassProbe_CalculateLayoutInputVertical(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*) { Pass(__this, 3); }
void ScriptTests_LayoutPassProbe_SetLayoutVertical(ScriptTests_LayoutPassProbe* __this, const KovraMethodInfo*) { Pass(__this, 4); }
// The size getters give fixed answers, the same -1 an untouched SizeReporter gives; this probe is
// about the order of the passes, not about sizes.
float ScriptTests_LayoutPassProbe_get_minWidth(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
float ScriptTests_LayoutPassProbe_get_preferredWidth(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
float ScriptTests_LayoutPassProbe_get_flexibleWidth(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
float ScriptTests_LayoutPassProbe_get_minHeight(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
float ScriptTests_LayoutPassProbe_get_preferredHeight(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
float ScriptTests_LayoutPassProbe_get_flexibleHeight(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return -1; }
int32_t ScriptTests_LayoutPassProbe_get_layoutPriority(ScriptTests_LayoutPassProbe*, const KovraMethodInfo*) { return 0; }

// ---- UICoreProbe ---------------------------------------------------------------------------------
namespace
{
const char* const kProbeGraphics[] = {"Glass", "Shrunk", "Swatch"};

bool IsProbeGraphic(const std::string& name)
{
    // Compares whole names, including case, so "Glass" matches and "Glass2" does not.
    return std::find(std::begin(kProbeGraphics), std::end(kProbeGraphics), name) != std::end(kProbeGraphics);
}

// Takes the list by value, so sorting does not disturb the caller's. The sort makes the line
// independent of the order in which graphics were registered or populated; duplicates stay.
// "Swatch 4" and "Glass 4" become "Glass 4, Swatch 4".
std::string Joined(std::vector<std::string> items)
{
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The graphics the registry holds for the canvas named "UI".
KovraObject* GraphicsOfUI()
{
    KovraArray* canvases = PalvoEngine_Object_FindObjectsOfType_Type(As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_Canvas)),
                                                                     MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    for (uint32_t i = 0; canvases && i < canvases->length; ++i)
    {
        auto* canvas = reinterpret_cast<PalvoEngine_Canvas*>(LoadElement<KovraObject*>(canvases, i));
        if (NameOf(canvas) == "UI")
            return PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas));
    }
    // Null stands for no canvas of that name, and Members turns it into an empty list, so callers
    // need no test.
    return nullptr;
}

// Copies the set into a vector before the caller works on it, so a loop that changes a graphic, as
// in Update, does not walk the live set.
std::vector<PalvoEngine_UI_Graphic*> Members(KovraObject* set)
{
    std::vector<PalvoEngine_UI_Graphic*> graphics;
    if (!set) return graphics;
    auto* indexed = reinterpret_cast<PalvoEngine_UI_IndexedSet_1_System_Object*>(set);
    for (int32_t i = 0; i < PalvoEngine_UI_IndexedSet_1_System_Object_get_Count(indexed, nullptr); ++i)
        graphics.push_back(reinterpret_cast<PalvoEngine_UI_Graphic*>(PalvoEngine_UI_IndexedSet_1_System_Object_get_Item(indexed, i, nullptr)));
    return graphics;
}
}

void ScriptTests_UICoreProbe__ctor(ScriptTests_UICoreProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_UICoreProbe_Start(ScriptTests_UICoreProbe*, const KovraMethodInfo*)
{
    std::vector<std::string> held;
    // Other graphics on the canvas are left out, so the line does not change when unrelated ones
    // are added.
    for (PalvoEngine_UI_Graphic* g : Members(GraphicsOfUI()))
        if (IsProbeGraphic(NameOf(g))) held.push_back(NameOf(g));
    // Printed even if nothing was found; the list after "holds" is then empty.
    EmitProbeLine("UICoreProbe registry UI holds " + Joined(held));
}

void ScriptTests_UICoreProbe_Update(ScriptTests_UICoreProbe* __this, const KovraMethodInfo*)
{
    __this->m_Updates = __this->m_Updates + 1;
    // The first update leaves the list alone, so the report made in the second also covers
    // populations from before the first.
    if (__this->m_Updates >= 2)
    {
        std::vector<std::string> populated;
        // Entries have the form "Swatch 4", and the part before the first space is the name to
        // test. The full entry, with its vertex count, goes into the report.
        for (const std::string& p : UIPopulations())
            if (IsProbeGraphic(p.substr(0, p.find(' ')))) populated.push_back(p);
        // Drops the entries of other graphics too, so the next report holds only what was
        // populated from here on.
        UIPopulations().clear();
        // The number is that of the previous update, because the populations happened after it:
        // what update 3 causes is read in update 4 and printed as "after update 3". An interval
        // without a probe graphic prints nothing.
        if (!populated.empty()) EmitProbeLine("UICoreProbe after update " + std::to_string(__this->m_Updates - 1) + " populated " + Joined(populated));
    }
    // The same colour is set in two successive updates. The reports after update 3 and after
    // update 4 thus show separately what a new colour and a repeated one lead to.
    if (__this->m_Updates != 3 && __this->m_Updates != 4) return;
    for (PalvoEngine_UI_Graphic* g : Members(GraphicsOfUI()))
        if (NameOf(g) == "Swatch")
        {
            using F = void (*)(void*, PalvoEngine_Color, const KovraMethodInfo*);
            // Finds the setter by its slot on the actual object, so an override in a derived
            // graphic is the one that runs. Function, receiver and method belong together and are
            // passed on as found.
            auto call = VirtualCall<F>(g, kovra::ids::kSlot_PalvoEngine_UI_Graphic_set_color);
            call.function(call.receiver, PalvoEngine_Color{0, 0, 1, 1}, call.method);
        }
}
