#pragma once

#include <string>

// Screenshot requests, served at presentation: the frame about to be shown is read back from
// the bound read framebuffer (the display surface binds it) and written as a PNG file by a
// writer thread, so the main thread never waits for the encoding or the file. Main thread,
// except for the writer.

// Asks for the next presented frame to be written to `path`; a request still pending is
// replaced. A super size S of 2 or more renders the display's cameras S x S times, each shifted
// by a fraction of a pixel, into a picture S times the screen's width and height.
void RequestScreenshot(const std::string& path, int superSize = 1);
bool IsScreenshotPending();
// Reads the screen-sized rectangle of the frame (or renders the super-sized picture) and hands
// it to the writer; the request is cleared in every case. "Failed to capture screen shot" when a
// read fails or the picture would be too large.
void CaptureScreenshotNow();
// Waits until the writer has finished ("Failed to store screen shot" is logged by it when the
// file cannot be encoded or written).
void WaitForScreenshotWriter();
// Files written so far: the player tells a requested picture that never came from one that did.
int CountStoredScreenshots();
