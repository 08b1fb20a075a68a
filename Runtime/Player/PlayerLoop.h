#pragma once

// One frame of the engine. The application layer calls it once per display tick with
// noPresent false, render true and no worker.
class PlayerLoopWorker
{
public:
    virtual ~PlayerLoopWorker() {}
    virtual void Update() = 0;
};

void PlayerLoop(bool noPresent = false, bool render = true, PlayerLoopWorker* worker = nullptr);

void UpdateTime();
void RenderAllDisplays(bool present);
void RenderDisplayGUI(int displayIndex);
void PresentRenderedFrame();
void PresentFrameIfPending(int frameStatsMode);
void RunEndOfFrameCalls();

bool IsInsidePlayerLoop();
