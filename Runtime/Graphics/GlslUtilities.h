#pragma once

#include <cstdint>
#include <string>

// The bodies of every "#ifdef <section>" ... "#endif" block of a GLSL text holding all stages,
// in source order; remainder (when given) receives the text without them.
std::string ExtractGlslSection(const std::string& section, const std::string& source, std::string* remainder);

// Whether a uniform reported by program reflection is an array: its name ends in "[0]" or its
// size is above 1. suffix receives whether the name ends in "[0]".
bool IsGlslArrayUniformName(const char* name, uint32_t length, int32_t arraySize, bool* suffix);
