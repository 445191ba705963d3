#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The file version a program carries in the system's own version resource (Windows: the fixed
// file version of VS_VERSION_INFO), as major, minor, build and revision. False when the file has
// none or cannot be read; always false on Linux, whose programs have no such resource (there the
// build's version marker stands in, see GetFileVersion).
bool ReadVersionResource(const std::string& path, std::uint16_t (&parts)[4]);

}  // namespace platform
