#pragma once

// The one place where text changes form on Windows: UTF-8 inside the program, UTF-16 only right
// before a W call. Internal to the Windows backends: no header outside a win32/ folder includes it.
#include <string>

namespace platform {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);
// A path for a W call: as Widen, and from 248 characters on (where CreateDirectoryW's limit
// begins) the extended form "\\?\C:\..." or "\\?\UNC\server\share\...", made absolute and with
// its "." and ".." resolved first, since the system takes that form literally. Game roots and names
// past 260 characters then work on every Windows version, with or without the long-path policy.
std::wstring WidePath(const std::string& path);
// A path the system gave back, in the form the program uses: the extended prefix taken off.
std::string NarrowPath(const std::wstring& path);

}  // namespace platform
