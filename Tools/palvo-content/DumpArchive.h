#pragma once

#include <string>

// Whether the file starts with an archive signature ("PalvoFS" and its kin).
bool IsArchiveFile(const std::string& path);
// Prints the archive's header, block table and directory, then dumps each serialized file it
// holds; with `extractFolder`, writes every node out under that folder instead. The exit code.
int DumpArchive(const std::string& path, const std::string& extractFolder);
