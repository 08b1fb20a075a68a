/*
 * Orders strings by folding each byte as it is compared, so neither string is copied or changed.
 */
#include "Runtime/Utilities/CaseInsensitiveLess.h"

#include <algorithm>

namespace
{
unsigned char FoldAsciiCaseForOrder(char c)
{
    // Unsigned first, so bytes from 0x80 up order after ASCII even where char is signed.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}
}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAsciiCaseForOrder(x) < FoldAsciiCaseForOrder(y); });
}
