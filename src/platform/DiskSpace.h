#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Free bytes available to this user on the filesystem that holds `path` (or its nearest existing
// parent), and that filesystem's mount point. False when nothing along the path exists.
bool FreeDiskSpace(const std::string& path, std::uint64_t& freeBytes, std::string& mountPoint);

// The bytes available to this user on the file system that holds the existing `path`, and that
// file system's size. Cheap enough to ask while a download writes.
bool FileSystemSpace(const std::string& path, std::uint64_t& availableBytes, std::uint64_t& sizeBytes);

}  // namespace platform
