/*
 * Checks the walk that finds which managed objects can be reached, either from a given root or
 * from static fields, and hands them to a callback in batches. Control runs through three steps
 * that share one state object: begin, which takes an optional filter class, the callback and two
 * hooks, then a pass over roots or statics, then finish. The walk marks visited objects in the low
 * bit of their class pointer, so the tests end by checking that finish took those marks off. Roots
 * themselves are followed but not reported.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <set>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/ReachabilityWalk.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    // Initialises the class before handing it out, so that callers can create instances or read
    // its static fields straight away.
    KovraClass* ClassOf(int32_t typeIndex)
    {
        KovraClass* klass = MetadataCache::GetClassFromTypeIndex(typeIndex);
        Class::Init(klass);
        return klass;
    }
    KovraClass* Probe() { return ClassOf(kovra::ids::kType_KovraTests_Probe); }

    // Reports land in room made beforehand: the callback runs with the world stopped and must not allocate.
    struct Reports
    {
        std::vector<int32_t> batches;
        std::vector<void*> objects;
        // The room covers the largest test here: 5000 probes arrive in 79 batches, well under 1024
        // batches and 20000 objects. A test with more objects must raise these figures, or the
        // vectors would allocate inside the callback.
        Reports()
        {
            batches.reserve(1024);
            objects.reserve(20000);
        }
    };

    // Runs once per batch. userData is the Reports pointer given to begin, and the addresses are
    // copied out, so the checks don't depend on the batch buffer afterwards.
    void Collect(void** objects, int32_t count, void* userData)
    {
        auto* reports = static_cast<Reports*>(userData);
        reports->batches.push_back(count);
        reports->objects.insert(reports->objects.end(), objects, objects + count);
    }

    // The hooks take no argument that could carry a counter, so the counts are global and a test
    // must reset them before it begins a walk.
    int g_BeforeStop = 0, g_AfterStart = 0;
    void BeforeStop() { ++g_BeforeStop; }
    void AfterStart() { ++g_AfterStart; }

    KovraArray* Holding(const std::vector<KovraObject*>& items)
    {
        KovraArray* array = Array::New(g_CoreClasses.objectClass, int32_t(items.size()));
        for (size_t i = 0; i < items.size(); ++i) reinterpret_cast<KovraObject**>(array->elements)[i] = items[i];
        return array;
    }

    // New probes, kept alive by a managed array behind a GC handle (the vector's memory is not scanned).
    std::vector<KovraObject*> Probes(int count)
    {
        KovraArray* keeper = Array::New(Probe(), count);
        kovra_gchandle_new(keeper, false);
        std::vector<KovraObject*> probes;
        for (int i = 0; i < count; ++i)
        {
            KovraObject* probe = Object::New(Probe());
            reinterpret_cast<KovraObject**>(keeper->elements)[i] = probe;
            probes.push_back(probe);
        }
        return probes;
    }

    // An odd class pointer is a mark left behind. Any later use of that object's class would then
    // go one byte off, so a finished walk has to restore the pointer.
    bool Unmarked(const std::vector<KovraObject*>& objects)
    {
        for (KovraObject* o : objects)
            if (reinterpret_cast<uintptr_t>(o->klass) & 1) return false;
        return true;
    }

    class Liveness : public StartedOnce
    {
    };

    TEST_F(Liveness, RootsAreFollowedNotReportedAndObjectsAreReportedOnce)
    {
        std::vector<KovraObject*> p = Probes(3);
        KovraArray* first = Holding({p[0], p[1]});
        KovraArray* second = Holding({p[1], p[2], first});
        Reports reports;
        KovraReachabilityState* state = kovra_reachability_begin(Probe(), 0, Collect, &reports, nullptr, nullptr);
        kovra_reachability_from_root(p[0], state);  // a filter-class root referenced by nothing else
        EXPECT_TRUE(reports.batches.empty());
        // The two probes come out before finish is called, so a batch that isn't full is delivered
        // at the end of each pass. p[0] is reported here although it was a root before: being a
        // root doesn't count as having been reported.
        kovra_reachability_from_root(first, state);
        EXPECT_EQ(reports.objects, (std::vector<void*>{p[0], p[1]}));
        // The second array leads to p[1], p[2] and the first array, but the visited state carries
        // over between passes, so p[2] alone is added.
        kovra_reachability_from_root(second, state);
        EXPECT_EQ(reports.objects, (std::vector<void*>{p[0], p[1], p[2]})) << "only what the second pass newly reached";
        kovra_reachability_finish(state);
        EXPECT_TRUE(Unmarked(p));
        EXPECT_EQ(p[0]->klass, Probe());
    }

    TEST_F(Liveness, BatchesOfSixtyFourAndWithoutFilterEverything)
    {
        std::vector<KovraObject*> p = Probes(130);
        KovraArray* all = Holding(p);
        Reports reports;
        KovraReachabilityState* state = ReachabilityWalk::Begin(Probe(), 0, Collect, &reports, nullptr, nullptr);
        ReachabilityWalk::FromRoot(all, state);
        ReachabilityWalk::Finish(state);
        EXPECT_EQ(reports.batches, (std::vector<int32_t>{64, 64, 2}));
        // The batches add up to 130 and the set holds 130 different probes, so none was reported
        // twice. The comparison is by set because the order isn't part of this check.
        EXPECT_EQ(std::set<void*>(reports.objects.begin(), reports.objects.end()), std::set<void*>(p.begin(), p.end()));

        // No filter: the nested array is reported too, the root still not.
        KovraArray* inner = Holding({p[0]});
        KovraArray* outer = Holding({inner});
        Reports everything;
        state = ReachabilityWalk::Begin(nullptr, 0, Collect, &everything, nullptr, nullptr);
        ReachabilityWalk::FromRoot(outer, state);
        ReachabilityWalk::Finish(state);
        EXPECT_EQ(everything.objects, (std::vector<void*>{inner, p[0]}));
        EXPECT_TRUE(Unmarked({inner, outer, p[0]}));
    }

    TEST_F(Liveness, StaticsOutsideTheCoreLibraryAreTheStartingPoints)
    {
        std::vector<KovraObject*> held = Probes(3);
        KovraObject* inCore = Object::New(Probe());
        auto* checks = ClassOf(kovra::ids::kType_KovraTests_ReflectionChecks);
        static_cast<KovraTests_ReflectionChecks_StaticFields*>(checks->staticFields)->s_probes =
            reinterpret_cast<KovraArray*>(Array::New(Probe(), 3));
        KovraArray* array = static_cast<KovraTests_ReflectionChecks_StaticFields*>(checks->staticFields)->s_probes;
        for (int i = 0; i < 3; ++i) reinterpret_cast<KovraObject**>(array->elements)[i] = held[size_t(i)];
        auto* type = ClassOf(kovra::ids::kType_System_Type);
        // Run now so that the value saved below is the one the constructor left, and so that it
        // doesn't run later over the probe stored there.
        Runtime::RunStaticConstructor(type);
        auto* coreStatics = static_cast<System_Type_StaticFields*>(type->staticFields);
        // The field outlives this test, so its old value is put back after the walk. Otherwise
        // later tests would find a probe there.
        System_Object* saved = coreStatics->Missing;
        coreStatics->Missing = reinterpret_cast<System_Object*>(inCore);

        Reports reports;
        KovraReachabilityState* state = kovra_liveness_calculation_begin(Probe(), 0, Collect, &reports, nullptr, nullptr);
        kovra_liveness_calculation_from_statics(state);
        kovra_liveness_calculation_end(state);
        coreStatics->Missing = saved;
        static_cast<KovraTests_ReflectionChecks_StaticFields*>(checks->staticFields)->s_probes = nullptr;
        // Equality also proves the absence of inCore: it hangs on a static of System.Type, which
        // belongs to the core library, and those statics aren't starting points.
        EXPECT_EQ(std::set<void*>(reports.objects.begin(), reports.objects.end()), std::set<void*>(held.begin(), held.end()));
        EXPECT_TRUE(Unmarked(held));
    }

    TEST_F(Liveness, ListsGrowWithTheWorldRunning)
    {
        // With an initial count of 1 the visited list holds 4000 and the pending stack 1000: 5000
        // probes make the visited list grow, each time between the two hooks.
        std::vector<KovraObject*> p = Probes(5000);
        KovraArray* all = Holding(p);
        g_BeforeStop = g_AfterStart = 0;
        Reports reports;
        // Mind the order of the hooks: the one for the restarted world comes first, the one for
        // the stop second. Begin itself stops the world, hence the count of 1 before any root is
        // walked.
        KovraReachabilityState* state = ReachabilityWalk::Begin(Probe(), 1, Collect, &reports, AfterStart, BeforeStop);
        EXPECT_EQ(state->visited.capacity, 4000);
        EXPECT_EQ(g_BeforeStop, 1);
        ReachabilityWalk::FromRoot(all, state);
        // One doubling, 4000 to 8000, is enough for 5000 probes. It costs one restart and one more
        // stop, so the counts become 1 and 2, and finish adds the last restart.
        EXPECT_EQ(state->visited.capacity, 8000);
        EXPECT_EQ(g_BeforeStop, 2);
        EXPECT_EQ(g_AfterStart, 1);
        ReachabilityWalk::Finish(state);
        EXPECT_EQ(g_AfterStart, 2);
        EXPECT_EQ(reports.objects.size(), 5000u);
        // 78 full batches make 4992, which leaves 8 for the last one.
        EXPECT_EQ(reports.batches.back(), 5000 % 64);
        EXPECT_TRUE(Unmarked(p));
    }
}
