#pragma once

// Our stand-in for the phone's user defaults: small typed values under string keys, kept in
// memory and written to one file in the user's configuration folder
// ("<config>/Preferences/player.prefs") when synchronised. The file is replaced atomically
// (written beside it, flushed, renamed), so a crash leaves the old file or the new one. A damaged
// file is reported once on standard error and read as empty; it is kept as "player.prefs.damaged"
// when the store is next written. So is anything at that path that cannot be read: only a regular
// file of at most 16 MiB is (a FIFO or a device would block or never end); a store larger than
// that is not written either.
//
// File format, text with length-prefixed bytes so keys and strings may hold any byte:
//   "PalvoPreferences 1\n"
//   "str <n>:<key> <m>:<value>\n"            a string
//   "int <code> <n>:<key> <decimal>\n"       an integer number; code one of "cCiIsSlLqQ"
//   "real <code> <n>:<key> <%.17g>\n"        a floating-point number; code 'f' or 'd'
//   "end\n"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct PlatformDefaultsValue
{
    enum Kind
    {
        kNone,
        kString,
        kInteger,
        kReal,
    };
    Kind kind = kNone;
    char typeCode = 0;  // the number's type code
    std::string text;
    int64_t integer = 0;
    double real = 0.0;

    static PlatformDefaultsValue String(const std::string& text);
    static PlatformDefaultsValue Integer(int64_t value, char typeCode = 'q');
    static PlatformDefaultsValue Real(double value, char typeCode = 'd');
};

class PlatformUserDefaults
{
public:
    static PlatformUserDefaults& Standard();

    // The value under the key; kind kNone when there is none.
    PlatformDefaultsValue ValueForKey(const std::string& key);
    void SetValue(const std::string& key, const PlatformDefaultsValue& value);
    void RemoveValue(const std::string& key);
    // Writes pending changes to the file. False when the file could not be written.
    bool Synchronize();

    // The file, and a switch to another one (tests); the store reads it again on next use.
    std::string FilePath();
    void SetFilePath(const std::string& path);

    // The file's text for a set of values, and the values of a text (false when damaged).
    static std::string Serialize(const std::map<std::string, PlatformDefaultsValue>& values);
    static bool Parse(const std::string& text, std::map<std::string, PlatformDefaultsValue>& values);

private:
    void ChooseDefaultPathLocked();
    void LoadLocked();

    std::mutex m_Lock;
    std::map<std::string, PlatformDefaultsValue> m_Values;
    std::string m_Path;
    bool m_Loaded = false;
    bool m_Dirty = false;
    bool m_Damaged = false;
};
