/*
 * Declares the string helpers used for paths, versions, hex text and messages. Functions that
 * return std::string hand back a new value, while SplitLimited, HexStringToBytes, BytesToHex and
 * FormatToBuffer write into storage the caller provides.
 */
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool BeginsWith(const char* s, const char* prefix);
int CompareStrings(const char* a, const char* b);
int CompareCaseInsensitive(const char* a, const char* b);

std::string ConcatenateCStrings(const char* a, const char* b);
std::string ConcatenateStrings(const std::string& a, const char* b);
std::string JoinWithSeparator(const std::string& a, const std::string& separator, const std::string& b);
std::string Trim(const std::string& text, const std::string& set);
std::vector<std::string> Split(const char* text, size_t length, char separator);
void SplitLimited(const std::string& text, char separator, std::vector<std::string>& pieces, int maximum);

long StringToLong(const char* s);
std::string IntToString(int32_t value);
float SimpleStringToFloat(const char* s, int* consumed = nullptr);
uint32_t VersionStringToNumber(const char* s);

// count is the number of bytes, not of characters, in all three hex functions.
void HexStringToBytes(const char* text, size_t count, uint8_t* out);
void BytesToHex(const uint8_t* bytes, size_t count, char* out);
std::string BytesToHexString(const void* bytes, size_t count);

// printf-style formatting through a 10,240-byte buffer: results are cut at 10,239 characters.
constexpr size_t kFormatStringBufferSize = 10240;
// The attribute lets the compiler check the arguments against the format string.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);
// Bound by the size passed in, not by kFormatStringBufferSize.
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args);
