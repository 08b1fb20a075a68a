#pragma once
// The script tests' own internal calls: "probe: <text>" lines on stdout, also kept for the tests
// that run the probes in-process.
#include <string>
#include <vector>

std::vector<std::string>& ProbeLines();
