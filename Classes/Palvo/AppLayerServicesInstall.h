#pragma once

// Hands the engine's script bindings the application layer's touches, keyboard, URL opening and
// display sizes, and routes the platform's touches into the touch table.
void InstallAppLayerServices();
void UninstallAppLayerServices();

// Asks the system to open the text as a URL; the system is never asked to run anything.
void OpenURLWithSystem(const char* url);
