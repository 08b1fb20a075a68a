#pragma once

// The main thread is the one that ran engine static start (and again engine initialisation).
void SetCurrentThreadAsMainThread();
bool CurrentThreadIsMainThread();
