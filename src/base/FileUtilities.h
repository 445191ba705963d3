#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whole-file helpers over native paths shared by the resource manager, the processors and the
// install locations. Each reports success as a boolean and never throws.

// True when the file could be opened (it is then deleted; the deletion's own result is ignored).
bool DeleteFileIfExists(const std::string& path);
// Creates every missing folder along `path`, serialised process-wide. Returns the outcome of the
// last creation attempted, false when everything already existed.
bool CreateFolderChain(const std::string& path);
// Makes every folder from below `root` down to `folder` (a path inside `root`) a real folder (the
// root itself is made when missing, and may be a link: it is the player's choice):
// missing ones are made, and a link standing where one belongs is removed (never followed) and a
// folder made in its place, with a trace line. Serialised with CreateFolderChain. False when a
// file is in the way, a folder cannot be made, or `folder` does not lie below `root`.
bool MakeRealFolderChain(const std::string& root, const std::string& folder);
// True when every folder from below `root` down to `folder` exists and none is a link.
bool IsRealFolderChain(const std::string& root, const std::string& folder);
// Removes `folder` and every folder below it that holds no file; folders with files stay.
void RemoveEmptyFolders(const std::string& folder);
// Whole file as text: a UTF-8 byte-order mark is dropped, invalid bytes become "?". The updater's
// own files are read with platform::Links::Refuse.
bool ReadTextFile(const std::string& path, std::string& text, platform::Links links = platform::Links::Follow);
bool ReadRawFile(const std::string& path, std::string& bytes, platform::Links links = platform::Links::Follow);
// True when the file at `path` (a file, not a link) holds exactly `bytes`; read a block at a time,
// so a large file is never held twice.
bool FileHoldsExactly(const std::string& path, const std::string& bytes);
// The same for bytes `nextPiece` hands out one piece after the other, each valid until the next
// call, an empty piece after the last: a caller compares text it never has to build whole.
bool FileHoldsExactly(const std::string& path, const std::function<std::string_view()>& nextPiece);
// Replaces the whole file with `bytes` as they are (no byte-order mark is added), creating missing
// parent folders first.
bool WriteRawFile(const std::string& path, const std::string& bytes);
// As WriteRawFile, through a temporary file, a sync and a rename (platform::WriteFileAtomically), so
// a crash or a power cut leaves the old or the new content, never a mix and never nothing.
bool ReplaceFileContent(const std::string& path, const std::string& bytes);
// The text before the last path separator; false when there is none.
bool ParentFolder(const std::string& path, std::string& folder);
// The folder that holds `folder` (given with or without its trailing separator); empty when it
// has none.
std::string FolderAbove(const std::string& folder);
// `folder` ending with a separator: the platform's is added unless one ("/" counts everywhere) is
// there already.
std::string WithTrailingSeparator(std::string folder);

struct FileVersion {
    std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
};
// The version of a program file: its version resource where the system has them (Windows),
// else the build's version marker in its bytes. False when the file cannot be read; true with
// `version` untouched when the file carries neither; true with the version when it does.
bool GetFileVersion(const std::string& path, FileVersion& version);
// The text a Linux launcher binary carries so that GetFileVersion finds its version.
std::string FileVersionMarker(const FileVersion& version);

// Fixed "drives": on this platform the user's home folder when it exists.
bool ListFixedDrives(std::vector<std::string>& drives);
// The default install base (the home folder with a trailing separator); false when there is none.
bool DefaultInstallDrive(std::string& drive);
// Creates the folder chain, then creates, writes and deletes "launcher_test.txt" in it.
bool IsFolderWritable(const std::string& folder);
