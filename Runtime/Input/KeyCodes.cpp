/*
 * Translates between key codes and key names. One table of names, built on first use, answers both
 * directions; an optional map built from it speeds up the way from name to code. KeyNameToCode
 * gives the same result with or without the map, so it can be called before BuildKeyNameMap and
 * after FreeKeyNameMap.
 */
#include "Runtime/Input/KeyCodes.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace
{
std::array<std::string, kKeyCodeCount> BuildNames()
{
    std::array<std::string, kKeyCodeCount> names;
    names[8] = "backspace";
    names[9] = "tab";
    names[12] = "clear";
    names[13] = "return";
    names[19] = "pause";
    names[27] = "escape";
    names[32] = "space";
    for (int code = 33; code <= 64; ++code)
    {
        // Code 37, the percent sign, is left without a name, so looking up "%" gives 0.
        if (code != 37)
            names[code] = std::string(1, static_cast<char>(code));
    }
    // Starts at 91, so codes 65 to 90, the capital letters, stay nameless; letters are known by
    // their lower-case codes.
    for (int code = 91; code <= 122; ++code)
        names[code] = std::string(1, static_cast<char>(code));
    names[127] = "delete";
    char text[48];  // room for any two ints in "joystick %d button %d"
    for (int i = 0; i <= 95; ++i)
    {
        std::snprintf(text, sizeof(text), "world %d", i);
        names[160 + i] = text;
    }
    for (int i = 0; i <= 9; ++i)
    {
        std::snprintf(text, sizeof(text), "[%d]", i);
        names[256 + i] = text;
    }
    const char* keypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right", "left",
                            "insert", "home", "end", "page up", "page down"};
    for (int i = 0; i < 16; ++i)
        names[266 + i] = keypad[i];
    for (int i = 1; i <= 15; ++i)
    {
        std::snprintf(text, sizeof(text), "f%d", i);
        names[281 + i] = text;
    }
    const char* modifiers[] = {"numlock",   "caps lock", "scroll lock", "right shift", "left shift",  "right ctrl",
                               "left ctrl", "right alt", "left alt",    "right cmd",   "left cmd",    "left super",
                               "right super", "alt gr",  "compose",     "help",        "print screen", "sys req",
                               "break",     "menu",      "power",       "euro",        "undo"};
    for (int i = 0; i < 23; ++i)
        names[300 + i] = modifiers[i];
    for (int i = 0; i <= 6; ++i)
    {
        std::snprintf(text, sizeof(text), "mouse %d", i);
        names[kMouseButtonKeyCode + i] = text;
    }
    for (int b = 0; b < 20; ++b)
    {
        std::snprintf(text, sizeof(text), "joystick button %d", b);
        names[330 + b] = text;
    }
    for (int j = 1; j <= 11; ++j)
    {
        for (int b = 0; b < 20; ++b)
        {
            std::snprintf(text, sizeof(text), "joystick %d button %d", j, b);
            // Joystick 2, button 5 gives 350 + 20 + 5 = 375. Joystick 11, button 19 gives 569, the
            // last slot of the table.
            names[350 + 20 * (j - 1) + b] = text;
        }
    }
    return names;
}

const std::array<std::string, kKeyCodeCount>& Names()
{
    // A function-local static is built by the first caller, and the language makes other threads
    // wait until it is complete.
    static const std::array<std::string, kKeyCodeCount> s_Names = BuildNames();
    return s_Names;
}

std::unordered_map<std::string, int>* s_NameMap;
}

const std::string& KeyCodeToName(int keyCode)
{
    static const std::string s_Empty;
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return s_Empty;
    return Names()[static_cast<size_t>(keyCode)];
}

void BuildKeyNameMap()
{
    if (s_NameMap != nullptr)
        return;
    s_NameMap = new std::unordered_map<std::string, int>();
    // A later code with the same name replaces an earlier one.
    for (int code = 0; code < kKeyCodeCount; ++code)
        (*s_NameMap)[Names()[static_cast<size_t>(code)]] = code;
}

void FreeKeyNameMap()
{
    delete s_NameMap;
    // The null pointer sends later lookups back to the table scan and lets BuildKeyNameMap build a
    // new map.
    s_NameMap = nullptr;
}

int KeyNameToCode(const std::string& name)
{
    // Many codes share the empty name. Without this test the map would answer with the highest
    // nameless code, 299, instead of 0.
    if (name.empty())
        return 0;
    if (s_NameMap != nullptr)
    {
        auto it = s_NameMap->find(name);
        return it != s_NameMap->end() ? it->second : 0;
    }
    // Before the class start-up: the same answer from the table itself.
    for (int code = kKeyCodeCount - 1; code >= 0; --code)
    {
        if (Names()[static_cast<size_t>(code)] == name)
            return code;
    }
    return 0;
}
