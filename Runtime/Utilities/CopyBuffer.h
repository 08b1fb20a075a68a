#pragma once

#include <string>

// The engine's process-wide copy buffer (UTF-8): what the GUI copies and pastes.
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
