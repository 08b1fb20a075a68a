// A serialized event's Invoke with four runtime listeners against a multicast delegate of the same
// four methods, both over a string argument on a plain object. The ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Mono/ScriptingApi.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
using StringEvent = PalvoEngine_Events_SerializedEvent_1_System_Object;
using StringHandler = PalvoEngine_Events_ListenerDelegate_1_System_Object;

// Sets two ways of calling the same four methods side by side, with the same target and the same
// argument. Data builds the event, the combined delegate and the string on first use and pins
// them, and the two benchmarks do nothing in their loops but invoke. The aliases name the
// instantiation over System_Object while the objects themselves are made for strings, so the
// string is cast to System_Object at each call.
struct Listeners
{
    StringEvent* event = nullptr;
    StringHandler* multicast = nullptr;
    System_String* text = nullptr;
};

// Makes a new delegate on each call, so the event and the multicast delegate share the target but
// no delegate object.
StringHandler* Handler(KovraObject* target, uint32_t method)
{
    return As<StringHandler>(NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_String, target, method));
}

Listeners& Data()
{
    static Listeners l = [] {
        BenchStartup::StartScriptHost();
        Listeners made;
        KovraObject* target = NewObject(kovra::ids::kType_ScriptTests_PlainTarget);
        made.event = As<StringEvent>(NewObject(kovra::ids::kType_ScriptTests_StringEvent));
        // NewObject is followed by the constructor here, before the first listener is added.
        ScriptingObjectConstruct(reinterpret_cast<KovraObject*>(made.event));
        const uint32_t methods[] = {kovra::ids::kMethod_ScriptTests_PlainTarget_Count0, kovra::ids::kMethod_ScriptTests_PlainTarget_Count1,
                                    kovra::ids::kMethod_ScriptTests_PlainTarget_Count2, kovra::ids::kMethod_ScriptTests_PlainTarget_Count3};
        // Combine with null gives back the other delegate, and after that a new delegate holding
        // both lists, so the result has to be stored each time. After four turns it calls Count0
        // to Count3 in that order.
        System_Delegate* combined = nullptr;
        for (uint32_t method : methods)
        {
            PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(made.event, Handler(target, method), nullptr);
            combined = System_Delegate_Combine(combined, reinterpret_cast<System_Delegate*>(Handler(target, method)), nullptr);
        }
        made.multicast = As<StringHandler>(combined);
        made.text = As<System_String>(ScriptingStringNew("tick"));
        // Kept reachable for the whole run.
        for (KovraObject* o : {reinterpret_cast<KovraObject*>(made.event), reinterpret_cast<KovraObject*>(made.multicast), reinterpret_cast<KovraObject*>(made.text)})
            ScriptingGCHandleNewPinned(o);
        return made;
    }();
    return l;
}

void SerializedEventInvoke(benchmark::State& state)
{
    Listeners& l = Data();
    for (auto _ : state)
        PalvoEngine_Events_SerializedEvent_1_System_Object_Invoke(l.event, reinterpret_cast<System_Object*>(l.text), nullptr);
}

void MulticastDelegateInvoke(benchmark::State& state)
{
    Listeners& l = Data();
    // The last argument is the method info of Invoke itself, where the event's call above passes
    // null.
    for (auto _ : state)
        PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke(l.multicast, reinterpret_cast<System_Object*>(l.text),
                                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke));
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("SerializedEventInvoke", SerializedEventInvoke),
                            benchmark::RegisterBenchmark("MulticastDelegateInvoke", MulticastDelegateInvoke)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // Serialized event over delegate: a ratio of 2 would mean the event takes twice as long for
    // the same four calls.
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"Invoke with four runtime listeners, serialized event / multicast delegate", "SerializedEventInvoke", "MulticastDelegateInvoke", "<= 3"}});
}
