/*
 * Converts between the program's UTF-8 text and the UTF-16 that W calls take, and adds or removes
 * the extended-length prefix on long paths. Widen and Narrow each call the system twice: once to
 * measure, once to fill a buffer of exactly that size.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cwchar>

namespace platform {
namespace {

// Below this length every W call takes a path as it is.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

}  // namespace

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return std::wstring();
    int size = static_cast<int>(text.size());
    // Because the size is given explicitly, the measured length counts no terminator, so the
    // string holds just the converted text.
    int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return std::string();
    int size = static_cast<int>(text.size());
    int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string Narrow(const wchar_t* text) {
    return text ? Narrow(std::wstring(text)) : std::string();
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide = Widen(path);
    // Short paths and paths already in "\\?\" or "\\.\" form pass through merely widened.
    if (wide.size() < kPlainPathLimit || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\"))
        return wide;
    DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // Any failure or size mismatch falls back to the plain widened path.
    if (length == 0 || length >= size)
        return wide;
    full.resize(length);
    // "\\server\share\x" becomes "\\?\UNC\server\share\x", with its two leading backslashes
    // dropped.
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string NarrowPath(const std::wstring& path) {
    // The UNC form is checked first because it also begins with the shorter prefix. That prefix is
    // 8 characters, and "\\?\" is 4, so "\\?\C:\a" gives "C:\a".
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        return "\\\\" + Narrow(path.substr(8));
    if (StartsWith(path, L"\\\\?\\"))
        return Narrow(path.substr(4));
    return Narrow(path);
}

}  // namespace platform
