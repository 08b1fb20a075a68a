#pragma once

// The backends of the application object; PlatformApplication.cpp lists them by name.

#include <memory>

#include "Platform/Application/PlatformApplication.h"

std::unique_ptr<PlatformBackend> CreateHeadlessBackend();
std::unique_ptr<PlatformBackend> CreateSDLBackend();
