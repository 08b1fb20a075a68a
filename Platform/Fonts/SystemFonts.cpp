/*
 * Finds an installed font face by family and traits through a fontconfig library opened at run
 * time. The first lookup with a usable name binds the function pointers in s_Fc and loads the
 * configuration, and later lookups reuse both. A lookup lists the family's faces, ranks them by a
 * key and copies the best one's properties into a plain record. One mutex covers the whole lookup,
 * and the exit handler takes it too before it frees the configuration.
 */
#include "Platform/Fonts/SystemFonts.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <tuple>
#include <vector>

#include "Platform/Library/PlatformLibrary.h"

namespace
{
// Readers walk the list up to the closing null, so it must stay last.
const char* const kFallbackFontNames[] = {"Hiragino Kaku Gothic ProN",
                                          "Heiti TC",
                                          "Heiti SC",
                                          "AppleSDGothic Neo",
                                          "Apple SD Gothic Neo",
                                          ".Sukhumvit Set UI",
                                          "AppleGothic",
                                          "Noto Sans Yi",
                                          "Helvetica",
                                          "Helvetica Neue",
                                          "Arial Hebrew",
                                          "Kohinoor Devanagari",
                                          "Kohinoor Bangla",
                                          "Kohinoor Telugu",
                                          ".LastResort",
                                          nullptr};

// decltype takes the pointer types from fontconfig's header without calling the functions, so a
// pointer cannot drift from the declared signature.
struct FontconfigFunctions
{
    decltype(&FcInitLoadConfigAndFonts) loadConfig;
    decltype(&FcConfigDestroy) configDestroy;
    decltype(&FcFini) fini;
    decltype(&FcPatternCreate) patternCreate;
    decltype(&FcPatternDestroy) patternDestroy;
    decltype(&FcPatternAddString) patternAddString;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternGetInteger) patternGetInteger;
    decltype(&FcObjectSetBuild) objectSetBuild;
    decltype(&FcObjectSetDestroy) objectSetDestroy;
    decltype(&FcFontList) fontList;
    decltype(&FcFontSetDestroy) fontSetDestroy;
};
FontconfigFunctions s_Fc;

// The chain stops at the first name that fails to bind. A function added to the struct must be
// added here as well, or its pointer stays null.
bool BindFontconfig(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(s_Fc.loadConfig, "FcInitLoadConfigAndFonts", error) && library.Bind(s_Fc.configDestroy, "FcConfigDestroy", error) &&
           library.Bind(s_Fc.fini, "FcFini", error) && library.Bind(s_Fc.patternCreate, "FcPatternCreate", error) &&
           library.Bind(s_Fc.patternDestroy, "FcPatternDestroy", error) && library.Bind(s_Fc.patternAddString, "FcPatternAddString", error) &&
           library.Bind(s_Fc.patternGetString, "FcPatternGetString", error) &&
           library.Bind(s_Fc.patternGetInteger, "FcPatternGetInteger", error) && library.Bind(s_Fc.objectSetBuild, "FcObjectSetBuild", error) &&
           library.Bind(s_Fc.objectSetDestroy, "FcObjectSetDestroy", error) && library.Bind(s_Fc.fontList, "FcFontList", error) &&
           library.Bind(s_Fc.fontSetDestroy, "FcFontSetDestroy", error);
}

// Guards s_Config and the one-time loading. Config() takes no lock itself, so its caller must hold
// this one.
std::mutex s_Mutex;
FcConfig* s_Config;

// fontconfig keeps what it read in caches of its own: they go with the configuration at exit.
void ReleaseConfig()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Config != nullptr)
        s_Fc.configDestroy(s_Config);
    // The configuration goes before fini, which tears down the library state it belongs to.
    s_Config = nullptr;
    s_Fc.fini();
}

// The configuration with its fonts, loaded once (FONTCONFIG_FILE as fontconfig reads it).
FcConfig* Config()
{
    static PlatformLibrary library("libfontconfig.so.1");
    static bool tried = false;
    if (!tried)
    {
        // Set before the attempt, so a failed load is not repeated and later lookups get null
        // straight away.
        tried = true;
        std::string error;
        if (library.Open(error, &BindFontconfig))
        {
            s_Config = s_Fc.loadConfig();
            // Registered after the static library object was constructed, so at exit the handler
            // runs before that object is destroyed and the pointers are still usable.
            std::atexit(&ReleaseConfig);
        }
    }
    return s_Config;
}

// Reads the first value of the property. The text belongs to the pattern, so it is copied into a
// string that outlives the font set.
std::string StringOf(FcPattern* font, const char* object)
{
    FcChar8* value = nullptr;
    return s_Fc.patternGetString(font, object, 0, &value) == FcResultMatch && value != nullptr ? reinterpret_cast<const char*>(value)
                                                                                               : std::string();
}

int IntegerOf(FcPattern* font, const char* object, int fallback)
{
    int value = fallback;
    return s_Fc.patternGetInteger(font, object, 0, &value) == FcResultMatch ? value : fallback;
}
}

SystemFontInfo GetSystemFontInfo(const char* familyName, bool bold, bool italic)
{
    SystemFontInfo info;
    // A missing or empty name returns before the lock and does not trigger the load.
    if (familyName == nullptr || *familyName == '\0')
        return info;
    std::lock_guard<std::mutex> lock(s_Mutex);
    FcConfig* config = Config();
    if (config == nullptr)
        return info;
    // Listing, not matching: fontconfig's match would hand back some other family.
    FcPattern* pattern = s_Fc.patternCreate();
    s_Fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    // The listed patterns carry just these properties. One that is read below but not named here
    // would come back as the fallback or an empty string.
    FcObjectSet* objects = s_Fc.objectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = s_Fc.fontList(config, pattern, objects);
    FcPattern* best = nullptr;
    std::tuple<int, int, std::string> bestKey;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcPattern* font = fonts->fonts[i];
        // A face without a weight counts as regular. A weight between regular and bold, such as
        // semi-bold, is not bold.
        const bool isBold = IntegerOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD;
        const bool isItalic = IntegerOf(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
        // Weight outranks slant. When bold italic is asked for, a bold upright face scores 1 and a
        // regular italic one 2, so the bold face wins.
        const int mismatch = (isBold != bold ? 2 : 0) + (isItalic != italic ? 1 : 0);
        const int width = IntegerOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
        // Ties go to the normal width, then to the file name, so the answer never depends on the
        // order fontconfig lists in.
        std::tuple<int, int, std::string> key{mismatch, width == FC_WIDTH_NORMAL ? 0 : 1, StringOf(font, FC_FILE)};
        // Tuples compare from left to right: mismatch, then width, then file name. A condensed
        // face with mismatch 0 therefore beats a normal-width face with mismatch 1.
        if (best == nullptr || key < bestKey)
        {
            best = font;
            bestKey = key;
        }
    }
    if (best != nullptr)
    {
        info.familyName = StringOf(best, FC_FAMILY);
        info.fontName = StringOf(best, FC_FULLNAME);
        info.styleName = StringOf(best, FC_STYLE);
        const std::string path = StringOf(best, FC_FILE);
        // A longer path is left out rather than cut, while the names and traits are still filled
        // in.
        if (path.size() <= 255)
            info.filePath = path;
        info.bold = IntegerOf(best, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD;
        info.italic = IntegerOf(best, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    }
    // The best face points into this set, so the set is freed after the record has been filled.
    if (fonts != nullptr)
        s_Fc.fontSetDestroy(fonts);
    s_Fc.objectSetDestroy(objects);
    s_Fc.patternDestroy(pattern);
    return info;
}

const char* const* PalvoGetFallbackFontNames()
{
    return kFallbackFontNames;
}

const char* const* GetFallbackFontNames()
{
    return PalvoGetFallbackFontNames();
}
