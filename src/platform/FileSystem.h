#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Whole-file and folder operations on native paths. None of them throws; each reports success.
namespace platform {

bool FileExists(const std::string& path);  // a regular file that can be opened for reading
bool FolderExists(const std::string& path);
bool MakeFolder(const std::string& path);  // one level; true when created
bool RemoveFile(const std::string& path);
// Replaces `to` (a link at `to` is replaced itself). On Windows the move is written through to the
// disk before it returns.
bool RenameFile(const std::string& from, const std::string& to);

// Whether a link standing at a path is followed. The updater's own files (version.txt, the serial,
// its records, the journal) are read with Refuse: a link in their place is not one of them.
enum class Links { Follow, Refuse };
bool ReadWholeFile(const std::string& path, std::string& bytes, Links links = Links::Follow);
// Makes a new file at `path` with the bytes, in place of whatever was there (a link there is
// removed, never written through); applies the file-mode rule.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Writes a temporary file beside `path` (made new, as WriteWholeFile does), waits until it is on
// the disk, renames it over `path` and makes the rename durable: readers, and the disk after a
// power cut, hold the old content or the new, never half of it or nothing.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// Appends to the file, making it when missing; never through a link.
bool AppendToFile(const std::string& path, const std::string& bytes);
// Overwrites bytes at `offset` of an existing file without truncating it; never through a link.
bool WriteAtOffset(const std::string& path, std::int64_t offset, const std::string& bytes);
// Cuts an existing file down to its first `size` bytes; never through a link.
bool TruncateFile(const std::string& path, std::int64_t size);

// What stands at a path, the last name not followed when it is a link (on Windows: any reparse
// point, a junction included).
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind KindOfEntry(const std::string& path);
// Removes the link at `path` itself, never what it points to; false when no link is there.
bool RemoveLink(const std::string& path);

// Makes durable every file written, and every name made, renamed or removed, on the file system
// that holds `anchor` (which must exist). Linux: one syncfs, whatever the number of files.
// Windows has no such call for a user: each of `files` is flushed instead (moves are written
// through as they happen). For many files at once, far cheaper than a sync per file.
bool SyncFileSystem(const std::string& anchor, const std::vector<std::string>& files = {});
// Makes the names made, renamed or removed directly in `folder` durable (Linux: fsync of the
// folder; Windows: nothing, moves are written through).
bool SyncFolder(const std::string& folder);
// Names of the regular files directly in `folder` (symbolic links followed), in no particular
// order; false when the folder cannot be read. One listing answers many existence questions.
bool ListFolderFiles(const std::string& folder, std::vector<std::string>& names);
// Copies the bytes and the permission bits of `from` into a new file `to`; fails, leaving no
// file behind, when `to` already exists or any step fails.
bool CopyFileNoReplace(const std::string& from, const std::string& to);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
// The regular files and folders directly in a folder (links followed; "." and ".." left out),
// each with whether it is a folder.
bool ListFolder(const std::string& path, std::vector<std::pair<std::string, bool>>& entries);
// Size in bytes, or -1 when the file cannot be examined.
std::int64_t FileSize(const std::string& path);
// Whether content starting with `firstBytes` (its first four bytes, or all of a shorter file) is
// a program: an ELF header or "#!".
bool LooksLikeProgram(const std::string& firstBytes);
// Gives a file 0755 when its content starts like a program (ELF header or "#!"), else 0644, so a
// fetched game or launcher can run.
void ApplyFileModeForContent(const std::string& path, const std::string& firstBytes);
// errno of the last failed operation on this thread.
int LastErrorCode();

}  // namespace platform
