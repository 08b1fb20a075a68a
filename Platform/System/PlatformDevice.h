#pragma once

// Facts about the device the program runs on, answered from this machine: its system, model
// and a stable identifier (processor count and memory: PlatformSystem.h). The phone model string can be set (--device), and the
// values that follow from it (generation, screen dots per inch) come from the model tables.

#include <cstdint>
#include <string>

// A stable identifier of this machine for our programs ("8-4-4-4-12" hexadecimal), made from
// the system's machine identity; empty when the system has none.
std::string PalvoGetVendorIdentifier();
// The system's name and version ("Linux", the kernel release); empty when unknown.
std::string PalvoGetSystemName();
std::string PalvoGetSystemVersion();
// The hardware model: the one set with PalvoSetDeviceModel, else the machine's architecture.
std::string PalvoGetDeviceModel();
void PalvoSetDeviceModel(const std::string& model);  // empty: back to the machine's own
// The processor architecture as the system names it, or "UNKNOWN".
std::string PalvoGetProcessorArchitectureName();

// The device generation code of a model string (0 for a model of no known family) and the
// screen's dots per inch of a generation (0 for an unknown one).
int PalvoDeviceGenerationForModel(const std::string& model);
float PalvoScreenDPIForGeneration(int generation);
// The same for the current model; the generation is looked up again while it is 0.
int PalvoGetDeviceGeneration();
float PalvoGetScreenDPI();
