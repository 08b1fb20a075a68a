// One update of 64 systems (4,096 clusters, 16,384 texels, 48 weights a row, the weights reaching
// into any system) on one thread: the kit's bounce and gather against the same two products with
// Eigen's row-major sparse matrices, B = E + albedo x (F x B_prev), V = W x B.
#include <Eigen/SparseCore>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Radiosity/RadiositySolver.h"

namespace
{
constexpr int kSystems = 64;
constexpr int kClusters = 64;   // per system
constexpr int kTexels = 256;    // per system
constexpr int kWeights = 48;    // per row

struct Lcg
{
    uint64_t s = 137;
    uint32_t Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / 16777216.0f; }
};

Radiosity::Guid GuidOf(int system)
{
    Radiosity::Guid g;
    g.words[0] = static_cast<uint64_t>(system) + 1;
    return g;
}

struct Matrices
{
    std::vector<std::unique_ptr<Radiosity::SystemCore>> cores;
    std::vector<std::unique_ptr<Radiosity::InputWorkspace>> inputs;
    std::vector<std::unique_ptr<Radiosity::VisibilityData>> visibility;
    std::vector<std::unique_ptr<Radiosity::MaterialData>> materials;
    Eigen::SparseMatrix<float, Eigen::RowMajor> F, W;
    // Rows of rgb, as the kit keeps its clusters.
    typedef Eigen::Matrix<float, Eigen::Dynamic, 3, Eigen::RowMajor> Colours;
    Colours E, albedo;
};

// Rows of kWeights entries into random systems' clusters; the weights of a row sum to 0.9.
void FillRows(Lcg& random, int rows, int system, Radiosity::SparseRows& out, std::vector<Eigen::Triplet<float>>& triplets, int rowBase)
{
    out.rowStart.Resize(static_cast<size_t>(rows) + 1);
    out.entries.Resize(static_cast<size_t>(rows) * kWeights);
    for (int r = 0; r < rows; ++r)
    {
        out.rowStart[static_cast<size_t>(r)] = static_cast<uint32_t>(r * kWeights);
        for (int k = 0; k < kWeights; ++k)
        {
            const int target = static_cast<int>(random.Next() % kSystems);
            const int cluster = static_cast<int>(random.Next() % kClusters);
            const float w = 0.9f / kWeights * (0.5f + random.Unit());
            // Dependency 0 is the system itself, then the others in order.
            const uint32_t dependency = target == system ? 0u : static_cast<uint32_t>(target < system ? target + 1 : target);
            out.entries[static_cast<size_t>(r * kWeights + k)] = Radiosity::WeightEntry{dependency, static_cast<uint32_t>(cluster), w};
            triplets.emplace_back(rowBase + r, target * kClusters + cluster, w);
        }
    }
    out.rowStart[static_cast<size_t>(rows)] = static_cast<uint32_t>(rows * kWeights);
}

const Matrices& Data()
{
    static Matrices* m = [] {
        Matrices* d = new Matrices();
        Lcg random;
        std::vector<Eigen::Triplet<float>> f, w;
        d->E.resize(kSystems * kClusters, 3);
        d->albedo.resize(kSystems * kClusters, 3);
        for (int s = 0; s < kSystems; ++s)
        {
            auto core = std::make_unique<Radiosity::SystemCore>();
            auto input = std::make_unique<Radiosity::InputWorkspace>();
            auto vis = std::make_unique<Radiosity::VisibilityData>();
            auto mat = std::make_unique<Radiosity::MaterialData>();
            core->system = input->system = vis->system = mat->system = GuidOf(s);
            core->outputWidth = 16;
            core->outputHeight = 16;
            core->clusterCount = kClusters;
            for (Radiosity::KitArray<Radiosity::Guid>* deps : {&core->dependencies, &vis->dependencies})
            {
                deps->Resize(kSystems);
                (*deps)[0] = GuidOf(s);
                for (int o = 0, i = 1; o < kSystems; ++o)
                    if (o != s)
                        (*deps)[static_cast<size_t>(i++)] = GuidOf(o);
            }
            core->texels.Resize(kTexels);
            for (int t = 0; t < kTexels; ++t)
                core->texels[static_cast<size_t>(t)] = Radiosity::TexelPosition{static_cast<uint16_t>(t % 16), static_cast<uint16_t>(t / 16)};
            input->clusters.Resize(kClusters);
            mat->clusters.Resize(kClusters);
            for (int c = 0; c < kClusters; ++c)
                for (int k = 0; k < 3; ++k)
                {
                    mat->clusters[static_cast<size_t>(c)].albedo[k] = 0.3f + 0.6f * random.Unit();
                    mat->clusters[static_cast<size_t>(c)].emission[k] = random.Unit() < 0.1f ? 1.0f : 0.0f;
                    d->albedo(s * kClusters + c, k) = mat->clusters[static_cast<size_t>(c)].albedo[k];
                    d->E(s * kClusters + c, k) = mat->clusters[static_cast<size_t>(c)].emission[k];
                }
            FillRows(random, kClusters, s, vis->bounce, f, s * kClusters);
            FillRows(random, kTexels, s, core->gather, w, s * kTexels);
            d->cores.push_back(std::move(core));
            d->inputs.push_back(std::move(input));
            d->visibility.push_back(std::move(vis));
            d->materials.push_back(std::move(mat));
        }
        d->F.resize(kSystems * kClusters, kSystems * kClusters);
        d->F.setFromTriplets(f.begin(), f.end());
        d->W.resize(kSystems * kTexels, kSystems * kClusters);
        d->W.setFromTriplets(w.begin(), w.end());
        return d;
    }();
    return *m;
}

// The kit's solver on one thread, its rows resolved once beforehand.
struct KitSide
{
    Radiosity::CpuUpdateManager* manager = nullptr;

    explicit KitSide(const Matrices& d)
    {
        Radiosity::UpdateManagerProperties p;
        p.multithreaded = false;  // everything on this thread
        manager = Radiosity::New<Radiosity::CpuUpdateManager>("CpuUpdateManager", p);
        Radiosity::WorkerProperties w;
        w.bounceScale = 1.0f;
        manager->SetWorkerProperties(w);
        for (int s = 0; s < kSystems; ++s)
            manager->AddSystem(manager->AllocateSystem(d.cores[s].get(), d.inputs[s].get(), d.visibility[s].get(), d.materials[s].get(), 0));
        manager->Update();  // resolves the rows once
    }
    ~KitSide()
    {
        float texel[3];
        manager->GetSystem(0)->GetTexelValue(0, texel);
        benchmark::DoNotOptimize(texel[0]);
        manager->Release();
    }
    void Update() { manager->Update(); }
};

// The same two products with Eigen.
struct EigenSide
{
    const Matrices& d;
    Matrices::Colours prev, next, V;

    explicit EigenSide(const Matrices& m)
        : d(m), prev(Matrices::Colours::Zero(kSystems * kClusters, 3)), next(kSystems * kClusters, 3), V(kSystems * kTexels, 3)
    {
    }
    void Update()
    {
        next.noalias() = d.F * prev;
        next = d.E + d.albedo.cwiseProduct(next);
        V.noalias() = d.W * next;
        prev.swap(next);
        benchmark::DoNotOptimize(V.data());
    }
};

// The two sides taking turns inside one run, one update each a turn: an update takes about 1 ms,
// and on a loaded machine whole repetitions of either side alone ran at one or two times that as
// the scheduler shared their core or not, which moved the ratio between 0.9 and 1.9. The counters
// are each side's median.
void BM_KitBesideEigen(benchmark::State& state)
{
    const Matrices& d = Data();
    KitSide kit(d);
    EigenSide eigen(d);
    eigen.Update();
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                kit.Update();
            else
                eigen.Update();
        });
    static const char* const kSides[2] = {"kit", "eigen"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}  // namespace

// 200 pairs of updates a repetition, whatever the minimum time asked: about 0.4 s.
BENCHMARK(BM_KitBesideEigen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

int main(int argc, char** argv)
{
    // The goal's line from the updates that took turns in one run.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"one GI update of 64 systems on one thread: the kit / Eigen sparse products", "BM_KitBesideEigen", "BM_KitBesideEigen", "<= 1.2", "kit_us",
          "eigen_us"},
         {"a frame's GI light and environment check of 64 unchanged lights / SpookyHash of their records", "BM_UpdateLightsAndEnvironment",
          "BM_HashLightRecords", "<= 1.5"}});
}
