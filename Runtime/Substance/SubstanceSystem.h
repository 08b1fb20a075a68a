#pragma once
// The procedural-material system. Not part of this build yet: GetSubstanceSystem answers null and
// every caller takes the path without it.
class SubstanceSystem
{
public:
    // Processes the queued generation work until none is left; the progress record may be null.
    void WaitForPendingWork(void* progress);
};

SubstanceSystem* GetSubstanceSystem();
