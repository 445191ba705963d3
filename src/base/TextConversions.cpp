/*
 * Byte-level text helpers that work on std::string or std::string_view without any locale. They
 * check the shape of UTF-8, convert through the platform code page, trim, split, URL-decode,
 * compare ignoring case and parse suffixed byte sizes. SplitText only collects what
 * ForEachSplitToken hands out, and TrimText and the splitter share one white-space test.
 */
#include "base/TextConversions.h"

#include "platform/CodePage.h"

#include <cstring>

bool IsUtf8Text(const char* bytes, std::size_t count) {
    if (!bytes)
        return false;
    // pending counts the continuation bytes still owed by the last lead byte, and the lead byte's
    // range sets it; for example, E0-EF owe two.
    int pending = 0;
    bool allAscii = true;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (pending > 0) {
            if (c < 0x80 || c > 0xBF)
                return false;
            --pending;
        } else if (c >= 0x80) {
            if (c >= 0xFC && c <= 0xFD)
                pending = 5;
            else if (c >= 0xF8)
                pending = 4;
            else if (c >= 0xF0)
                pending = 3;
            else if (c >= 0xE0)
                pending = 2;
            else if (c >= 0xC0)
                pending = 1;
            else
                return false;
        }
        // Continuation bytes also clear allAscii, so input made only of ASCII returns false.
        if (c >= 0x80)
            allAscii = false;
    }
    // A sequence cut off at the end leaves pending above zero and fails.
    return pending == 0 && !allAscii;
}

bool Utf8ToText(const char* bytes, std::string* text) {
    if (!bytes || !text)
        return false;
    *text = platform::AnsiToText(platform::TextToAnsi(std::string(bytes, std::strlen(bytes))));
    return true;
}

bool TextToUtf8(const std::string& text, std::string* bytes) {
    if (!bytes)
        return false;
    *bytes = text;
    return true;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string TrimText(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    // An all-white-space string leaves begin equal to end and returns an empty string.
    return text.substr(begin, end - begin);
}

void ForEachSplitToken(std::string_view text,
                       std::string_view delimiters,
                       const std::function<void(std::string_view)>& token) {
    // A table instead of searching the delimiter set for every character: manifests run to
    // millions of characters.
    bool isDelimiter[256] = {};
    // Indexed through unsigned char, so delimiter bytes above 0x7F land in slots 128-255 rather
    // than at a negative index.
    for (char c : delimiters)
        isDelimiter[static_cast<unsigned char>(c)] = true;
    auto delimiter = [&isDelimiter](char c) { return isDelimiter[static_cast<unsigned char>(c)]; };
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t begin = position;
        while (begin < text.size() && delimiter(text[begin]))
            ++begin;
        if (begin == text.size())
            break;
        std::size_t end = begin;
        while (end < text.size() && !delimiter(text[end]))
            ++end;
        // Trimming narrows only the handed-out view; position still moves to end, so the next
        // search starts at the delimiter.
        std::size_t first = begin, last = end;
        while (first < last && IsSpace(text[first]))
            ++first;
        while (last > first && IsSpace(text[last - 1]))
            --last;
        // For example, "a, ,b" with ',' yields "a", then " " trims to nothing and stops the split,
        // so "b" is never reached.
        if (first == last)
            break;
        token(text.substr(first, last - first));
        position = end;
    }
}

bool SplitText(const std::string& text, const std::string& delimiters, std::vector<std::string>* out) {
    if (!out)
        return false;
    ForEachSplitToken(text, delimiters, [out](std::string_view token) { out->emplace_back(token); });
    return true;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlDecode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 && HexValue(bytes[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string IntToText(int value) {
    return std::to_string(value);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool ParseByteSize(const std::string& text, std::uint64_t& bytes) {
    // kLimit is 2^63; the running value is refused as soon as it passes it.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    std::size_t digits = 0;
    std::uint64_t value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        if (value > kLimit)
            return false;
        ++digits;
    }
    // Refuses an empty digit run and anything longer than one trailing character, so "1KB", "K"
    // and " 1" all fail.
    if (digits == 0 || text.size() > digits + 1)
        return false;
    int shift = 0;
    if (digits < text.size()) {
        switch (text[digits]) {
            case 'B':
            case 'b':
                shift = 0;
                break;
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            case 'T':
            case 't':
                shift = 40;
                break;
            case 'P':
            case 'p':
                shift = 50;
                break;
            default:
                return false;
        }
    }
    // Checked before shifting, so value << shift never exceeds 2^63. For example, "2k" gives shift
    // 10 and 2 << 10 = 2048, while no suffix keeps shift 0.
    if (value > (kLimit >> shift))
        return false;
    bytes = value << shift;
    return true;
}
