#pragma once

// What the platform files shared by both systems (File.cpp, DebugOutput.cpp, Process.cpp) ask of
// the system's backend, posix/ or win32/. Only src/platform includes it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::backend {

enum class OpenFor { Reading, Writing, WritingProgram, Creating, CreatingProgram, Appending };

// A descriptor of the C runtime for `path` (not inherited by child processes; binary where the
// system knows text mode), or -1. Writing makes a new file (WritingProgram: one a program may
// run) in place of whatever was at `path`: a link there is removed, never written through.
// Creating (CreatingProgram) makes a new file only where nothing stands, and fails otherwise.
// Appending opens an existing file at its end, and never through a link.
int OpenDescriptor(const std::string& path, OpenFor purpose);
// Writes all of it, retrying short writes; false when the system refuses.
bool WriteDescriptor(int fd, const char* data, std::size_t size);
// Reads up to `size` bytes: the count, 0 at the end, -1 on error.
std::int64_t ReadDescriptor(int fd, void* data, std::size_t size);
bool CloseDescriptor(int fd);
// Waits until the file's content is on the disk (fdatasync, FlushFileBuffers).
bool SyncDescriptor(int fd);
// Whether an errno value of a failed open or write says the file system is full.
bool IsOutOfSpace(int error);

// Hands debug output to the system: standard output, and on Windows also the debugger.
void SendDebugOutput(const std::string& bytes);

// The system's own text of the arguments after the program path, when `argv` are the ones the
// system handed to main and their text is less faithful than that (Windows' code page); false to
// join `argv` instead.
bool SystemArgumentText(int argc, char** argv, std::string& text);

}  // namespace platform::backend
