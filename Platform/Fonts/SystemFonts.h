#pragma once

// The system's fonts as the text code asks for them: a family's face by traits, found through
// fontconfig, and the fallback names the text code appends to its own.

#include <string>

struct SystemFontInfo
{
    std::string fontName;    // the full name
    std::string familyName;
    std::string styleName;
    std::string filePath;    // at most 255 bytes; empty when the font has no file
    bool bold = false;       // the traits of the face found, not the ones asked for
    bool italic = false;
    bool Empty() const { return fontName.empty() && familyName.empty() && styleName.empty() && filePath.empty() && !bold && !italic; }
};

// The face of the installed family `familyName` that fits the traits best (bold weight, italic
// or oblique slant, normal width first). The family must be installed under that name: no
// substitute is taken, so an unknown family gives the empty record.
SystemFontInfo GetSystemFontInfo(const char* familyName, bool bold, bool italic);

// The 15 fallback font names, null-terminated.
const char* const* PalvoGetFallbackFontNames();
const char* const* GetFallbackFontNames();

// The name the text code knows the lookup by.
inline SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic)
{
    return GetSystemFontInfo(familyName, bold, italic);
}
