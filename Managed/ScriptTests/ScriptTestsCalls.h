#pragma once
// The script tests' own internal calls: "probe: <text>" lines on stdout, also kept for the tests
// that run the probes in-process.
#include <string>
#include <vector>

std::vector<std::string>& ProbeLines();

// The lines printed so far, the record left empty.
inline std::vector<std::string> TakeProbeLines()
{
    std::vector<std::string> lines;
    lines.swap(ProbeLines());
    return lines;
}
