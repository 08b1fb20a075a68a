#pragma once

#include <string>

// The key-code table: 570 codes, each with a name (empty for codes without one). Mouse button b
// is code 323 + b; joystick buttons follow from 330.
constexpr int kKeyCodeCount = 570;
constexpr int kMouseButtonKeyCode = 323;

// The name of a code below 570; otherwise the empty name.
const std::string& KeyCodeToName(int keyCode);
// The code of a name; the empty string and unknown names give 0.
int KeyNameToCode(const std::string& name);

// The name-to-code map is built by the input manager's class start-up and freed at shutdown.
void BuildKeyNameMap();
void FreeKeyNameMap();
