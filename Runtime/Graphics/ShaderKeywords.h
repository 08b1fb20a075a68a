#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shader keywords: names that select compiled variants, turned into indices 0-127 once per
// process, in order of first use (the 31 built-in keywords first, at fixed indices).
constexpr int kMaxShaderKeywords = 128;

// A set of keyword indices: bit i of word i / 64.
struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    // Indices outside 0-127 (a keyword past the table's limit) change nothing.
    void Enable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            words[index >> 6] |= uint64_t{1} << (index & 63);
    }
    void Disable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            words[index >> 6] &= ~(uint64_t{1} << (index & 63));
    }
    bool IsEnabled(int index) const
    {
        return index >= 0 && index < kMaxShaderKeywords && (words[index >> 6] & (uint64_t{1} << (index & 63))) != 0;
    }
    void Reset() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return (words[0] | words[1]) == 0; }
    int Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }
    bool operator==(const ShaderKeywordSet& o) const { return words[0] == o.words[0] && words[1] == o.words[1]; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }
    ShaderKeywordSet operator|(const ShaderKeywordSet& o) const { return ShaderKeywordSet{{words[0] | o.words[0], words[1] | o.words[1]}}; }

    // Clears the set, then enables every space-separated name of text (new names join the table).
    static void FromString(const char* text, ShaderKeywordSet& set);
    // The names of the set's keywords, sorted byte-wise.
    static void ToNames(const ShaderKeywordSet& set, std::vector<std::string>& names);
    // The sorted names joined by single spaces; empty for the empty set.
    static void ToString(const ShaderKeywordSet& set, std::string& text);
    static int Count(const ShaderKeywordSet& set) { return set.Count(); }
};

// Built-in keywords other code relies on by index.
enum : int
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
    kKeywordEmission = 23,
};
// The shadow keywords of a variant's first word.
constexpr uint64_t kShadowKeywordsMask = 0x1C0;

// The index of a name, adding it while the table holds fewer than 128 names. Past that the
// error is logged once and the answer is -1, which every set ignores, so the name turns no
// keyword on.
int GetShaderKeywordIndex(const char* name);
// The name of an index; empty when no name has it. Creates the table when it does not exist yet.
const char* GetShaderKeywordName(int index);
int GetShaderKeywordCount();

void InitShaderKeywords();
void CleanupShaderKeywords();
