#pragma once

#include <string>
#include <vector>

// One function per command of the content tool; each gives the process exit code.
typedef int (*ContentCommand)(const std::vector<std::string>& arguments);

int RunPackCommand(const std::vector<std::string>& arguments);
int RunDumpCommand(const std::vector<std::string>& arguments);

// Writes every file under the folder into a "PalvoFS" archive, nodes named by their path
// relative to the folder. False with a message on stderr.
bool PackFolder(const std::string& folder, const std::string& archivePath);
