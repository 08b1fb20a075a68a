// The value fixtures' internal calls: the test style's native record and the value probe's line.
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"

namespace
{
// Gives the managed style its own native GUIStyle. Cleanup fetches the record with the same
// template type, so the two functions must be changed together.
void TestStyle_Init(ScriptTests_TestStyle* self)
{
    ScriptValueObjectSetNative(reinterpret_cast<ScriptingObject*>(self), NewScriptValueRecord<GUIStyle>());
}

// Reached from the managed finalizer, which makes the managed object the owner of the record: it
// lives until the style is finalized.
void TestStyle_Cleanup(ScriptTests_TestStyle* self)
{
    DeleteScriptValueRecord(ScriptValueObjectGet<GUIStyle>(reinterpret_cast<ScriptingObject*>(self)));
}

void AppendNumber(std::string& out, double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    out.append(text);
}

// "probe: ValueProbe offset=1,2,3,4 curve=0:0,1:2 items=a:1,b:2"
void ValueProbe_PrintValues(ScriptTests_ValueProbe* probe)
{
    std::string line("ValueProbe offset=");
    // An absent native value leaves its field empty but keeps the label, so a probe with nothing
    // set prints "ValueProbe offset= curve= items=".
    if (const RectOffset* offset = ScriptValueObjectGet<RectOffset>(reinterpret_cast<ScriptingObject*>(probe->offset)))
    {
        // The order is left, right, top, bottom, and the printed numbers depend on it.
        const int32_t values[] = {offset->left, offset->right, offset->top, offset->bottom};
        for (int i = 0; i < 4; ++i)
        {
            if (i != 0)
                line.push_back(',');
            line.append(std::to_string(values[i]));
        }
    }
    line.append(" curve=");
    if (const AnimationCurve* curve = ScriptValueObjectGet<AnimationCurve>(reinterpret_cast<ScriptingObject*>(probe->curve)))
        for (int i = 0; i < curve->GetKeyCount(); ++i)
        {
            if (i != 0)
                line.push_back(',');
            // Key times and values go through %g, so a key at time 1 with value 2 appears as 1:2
            // and not as 1.000000:2.000000.
            AppendNumber(line, curve->GetKey(i).time);
            line.push_back(':');
            AppendNumber(line, curve->GetKey(i).value);
        }
    line.append(" items=");
    if (KovraArray* items = probe->items)
        for (int32_t i = 0; i < ScriptingArrayLength(items); ++i)
        {
            if (i != 0)
                line.push_back(',');
            auto* item = reinterpret_cast<ScriptTests_Item*>(ScriptingArrayGetElement(items, i));
            if (item == nullptr)
                continue;
            line.append(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(item->name)));
            line.push_back(':');
            line.append(std::to_string(item->count));
        }
    // The stored line has no "probe: " prefix; only the printed one does. The flush sends the line
    // out at once instead of leaving it in the stdio buffer.
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// Ties each managed method name to the translated function and to the native body here. A native
// parameter list has to match what its translated function passes.
void RegisterValueFixtureCalls()
{
    ScriptingAddInternalCall("ScriptTests.TestStyle::Init", ScriptTests_TestStyle_Init, &TestStyle_Init);
    ScriptingAddInternalCall("ScriptTests.TestStyle::Cleanup", ScriptTests_TestStyle_Cleanup, &TestStyle_Cleanup);
    ScriptingAddInternalCall("ScriptTests.ValueProbe::PrintValues", ScriptTests_ValueProbe_PrintValues, &ValueProbe_PrintValues);
}

// Constructing this static object hands over the registration function, which nothing else in the
// file calls.
EngineCallRegistrar s_ValueFixtureCalls(&RegisterValueFixtureCalls);
}  // namespace
