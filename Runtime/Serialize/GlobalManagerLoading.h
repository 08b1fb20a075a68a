#pragma once

#include <cstdint>
#include <string>

// Loading of the global game managers at start-up, in two stages. Each answers an error text;
// the empty text is success.

// Before graphics: the player, input, build, graphics, quality and runtime-initialise-on-load
// managers, each of which must be there.
std::string LoadGlobalManagersNoGraphics(const std::string& managersFile);
// With graphics: every global slot of `slotMask`, then the assets listed by the preload data of
// `preloadFile` and that whole file; on success later instance IDs leave room below 10000.
std::string LoadGlobalManagers(const std::string& managersFile, const std::string& preloadFile, uint32_t slotMask);

constexpr int32_t kPreloadDataClassID = 150;
