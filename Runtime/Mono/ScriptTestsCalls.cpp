// The internal calls of the sample's script tests (ScriptTests.dll): they print what scripts hold,
// read natively through the generated layouts.
#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

#include "KovraSet/Layouts.h"

namespace
{
void AppendFormat(std::string& out, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    out.append(text);
}

// "probe: FieldProbe count=7 speed=2.5 label=hi mode=1 list=1,2,3 inner=4,x target=Crate values=0.5,1.5"
void FieldProbe_PrintFields(ScriptTests_FieldProbe* probe)
{
    if (probe == nullptr)
        return;
    std::string line("probe: FieldProbe count=");
    line.append(std::to_string(probe->count));
    line.append(" speed=");
    AppendFormat(line, "%g", probe->speed);
    line.append(" label=");
    line.append(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(probe->label)));
    line.append(" mode=");
    line.append(std::to_string(probe->mode));
    line.append(" list=");
    if (auto* list = probe->list)
        for (int32_t i = 0; i < list->_size; ++i)
        {
            if (i != 0)
                line.push_back(',');
            line.append(std::to_string(*static_cast<int32_t*>(ScriptingArrayElementAddress(list->_items, i, sizeof(int32_t)))));
        }
    line.append(" inner=");
    if (auto* inner = probe->inner)
    {
        line.append(std::to_string(inner->n));
        line.push_back(',');
        line.append(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(inner->name)));
    }
    line.append(" target=");
    if (Object* target = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(probe->target)))
        line.append(target->GetName());
    line.append(" values=");
    if (KovraArray* values = probe->values)
        for (int32_t i = 0; i < ScriptingArrayLength(values); ++i)
        {
            if (i != 0)
                line.push_back(',');
            AppendFormat(line, "%g", *static_cast<float*>(ScriptingArrayElementAddress(values, i, sizeof(float))));
        }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}

void RegisterScriptTestsCalls()
{
    ScriptingAddInternalCall("ScriptTests.FieldProbe::PrintFields", ScriptTests_FieldProbe_PrintFields, &FieldProbe_PrintFields);
}
