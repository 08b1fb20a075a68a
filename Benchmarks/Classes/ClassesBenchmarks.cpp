// PalvoUpdateJoysticks over four virtual extended controllers against a loop that reads the same
// buttons and axes of the same controllers through SDL_GameControllerGetButton/GetAxis.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Classes/Palvo/GameControllers.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Core/MainThread.h"

namespace
{
constexpr int kControllers = 4;

// The object model with an input manager, and four controllers with A and the left stick held.
struct Setup
{
    Setup()
    {
        SetCurrentThreadAsMainThread();
        RunInitCallbacks();
        RegisterEngineClassList();
        BuildClassRegistry();
        InitializeManagerContext();
        CreateEngineMessageTables();
        InitializeAllClasses();
        PostInitializeAllClasses();
        BuildEngineMessageTable();
        SetManagerByIndex(kInputManager, NewObjectWithInstanceID<InputManager>(kMemBaseObject));
        for (int n = 1; n <= kControllers; ++n)
        {
            ok = ok && PlatformConnectVirtualController(n, true);
            PlatformSetVirtualControllerElement(n, kControllerA, true);
            PlatformSetVirtualControllerAxis(n, kControllerLeftX, 0.5f);
        }
        PalvoUpdateJoysticks();
        // The same controllers opened straight through SDL.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i))
                controllers.push_back(SDL_GameControllerOpen(i));
    }
    bool ok = true;
    std::vector<SDL_GameController*> controllers;
};

Setup& GetSetup()
{
    static Setup setup;
    return setup;
}

// What the poll reads, read directly: the update, then per controller the ten buttons, the four
// stick axes and the two triggers.
int ReadDirectly(const std::vector<SDL_GameController*>& controllers)
{
    static const SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_START};
    SDL_GameControllerUpdate();
    int sum = 0;
    for (SDL_GameController* controller : controllers)
    {
        for (SDL_GameControllerButton button : kButtons)
            sum += SDL_GameControllerGetButton(controller, button);
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            sum += SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis));
    }
    return sum;
}

// The poll and the direct reads take turns inside one run, a hundred of one then a hundred of the other, so
// both meet the same machine.
constexpr int kPollsPerSample = 100;

void BM_UpdateJoysticksBesideSDL(benchmark::State& state)
{
    const std::vector<SDL_GameController*>& controllers = GetSetup().controllers;
    if (!GetSetup().ok || controllers.size() != kControllers)
    {
        state.SkipWithError("the virtual controllers are not there");
        return;
    }
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            for (int i = 0; i < kPollsPerSample; ++i)
            {
                if (side == 0)
                    PalvoUpdateJoysticks();
                else
                    benchmark::DoNotOptimize(ReadDirectly(controllers));
            }
        });
    static const char* const kSides[2] = {"poll", "sdl"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "us", 1e6 / kPollsPerSample);
}
}

// 400 pairs a repetition, whatever the minimum time asked: about 0.4 s.
BENCHMARK(BM_UpdateJoysticksBesideSDL)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"PalvoUpdateJoysticks / SDL_GameControllerGetButton and GetAxis on four controllers",
                                            "BM_UpdateJoysticksBesideSDL", "BM_UpdateJoysticksBesideSDL", "<= 1.5", "poll_us", "sdl_us"}});
}
