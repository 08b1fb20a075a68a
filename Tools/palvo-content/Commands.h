#pragma once

#include <set>
#include <string>
#include <vector>

// One function per command of the content tool; each gives the process exit code.
typedef int (*ContentCommand)(const std::vector<std::string>& arguments);

int RunPackCommand(const std::vector<std::string>& arguments);
int RunDumpCommand(const std::vector<std::string>& arguments);
int RunBuildCommand(const std::vector<std::string>& arguments);
int RunStagesCommand(const std::vector<std::string>& arguments);

// Writes every file under the folder into a "PalvoFS" archive, nodes named by their path
// relative to the folder. False with a message on stderr.
bool PackFolder(const std::string& folder, const std::string& archivePath);

// Writes the sample bundle into `outFolder`/Data: the global managers, their assets, the first
// level and the built-in resource file; with `pack`, as one "data.palvo3d" archive. Objects of
// the classes named in `without` are left out. A Data folder that holds files the tool did not
// write is replaced only with `force`. False with a message on stderr. (RecipeOptions::typeTrees
// false: the recipes' files carry no type trees.)
bool BuildBundle(const std::string& outFolder, bool pack, const std::set<std::string>& without, bool force = false);
struct RecipeOptions;
bool BuildBundleWithOptions(const std::string& outFolder, bool pack, const RecipeOptions& options, bool force = false);
