// The controls probe: it finds the sample's controls natively and listens to their events.
#include <cstdio>
#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
void Emit(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

Palvo::GameObject* FindObject(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, true);
    for (Object* object : objects)
        if (std::strcmp(static_cast<Palvo::GameObject*>(object)->GetName(), name) == 0)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

KovraObject* ScriptOn(const char* objectName, int32_t type)
{
    Palvo::GameObject* go = FindObject(objectName);
    if (!go) return nullptr;
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&go->GetComponentAtIndex(i));
        KovraObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
        if (instance && AsInstance<KovraObject>(instance, ClassOf(type))) return instance;
    }
    return nullptr;
}

std::string Name(PalvoEngine_GameObject* go)
{
    if (!go) return "none";
    System_String* name = PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(go), nullptr);
    return name ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char)) : std::string();
}
}

void ScriptTests_ControlsProbe__ctor(ScriptTests_ControlsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ControlsProbe_Update(ScriptTests_ControlsProbe* __this, const KovraMethodInfo*)
{
    if (__this->m_Listening) return;
    __this->m_Listening = true;
    if (auto* play = reinterpret_cast<PalvoEngine_UI_Button*>(ScriptOn("Play", kovra::ids::kType_PalvoEngine_UI_Button)))
        PalvoEngine_Events_SerializedEvent_AddListener(
            play->m_OnClick, As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate, __this, kovra::ids::kMethod_ScriptTests_ControlsProbe_OnPlay)),
            nullptr);
    if (auto* sound = reinterpret_cast<PalvoEngine_UI_Toggle*>(ScriptOn("Sound", kovra::ids::kType_PalvoEngine_UI_Toggle)))
        PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener(
            sound->onValueChanged,
            As<PalvoEngine_Events_ListenerDelegate_1_System_Boolean>(
                NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Boolean, __this, kovra::ids::kMethod_ScriptTests_ControlsProbe_OnSound)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener));
    if (auto* volume = reinterpret_cast<PalvoEngine_UI_Slider*>(ScriptOn("Volume", kovra::ids::kType_PalvoEngine_UI_Slider)))
        PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener(
            reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Single*>(volume->m_OnValueChanged),
            As<PalvoEngine_Events_ListenerDelegate_1_System_Single>(
                NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Single, __this, kovra::ids::kMethod_ScriptTests_ControlsProbe_OnVolume)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener));
}

void ScriptTests_ControlsProbe_LateUpdate(ScriptTests_ControlsProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(nullptr);
    PalvoEngine_GameObject* selected = system ? PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr) : nullptr;
    if (selected == __this->m_Selected) return;
    __this->m_Selected = selected;
    Emit("ControlsProbe selected " + Name(selected));
}

void ScriptTests_ControlsProbe_OnPlay(ScriptTests_ControlsProbe*, const KovraMethodInfo*) { Emit("ControlsProbe Play clicked"); }
void ScriptTests_ControlsProbe_OnSound(ScriptTests_ControlsProbe*, bool on, const KovraMethodInfo*) { Emit(std::string("ControlsProbe Sound ") + (on ? "True" : "False")); }

void ScriptTests_ControlsProbe_OnVolume(ScriptTests_ControlsProbe*, float value, const KovraMethodInfo*)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    Emit(std::string("ControlsProbe Volume ") + text);
}
