#pragma once

#include <string_view>

// Orders UTF-8 names as their UTF-16 code units would order: plain byte order except that
// supplementary characters (4-byte sequences, UTF-16 surrogates D800-DFFF) sort before
// U+E000..U+FFFF. Every ordered container or sort of names uses this.
int OrdinalCompare(std::string_view a, std::string_view b);

struct OrdinalLess {
    bool operator()(std::string_view a, std::string_view b) const { return OrdinalCompare(a, b) < 0; }
};
