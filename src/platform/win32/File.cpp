#include "platform/Backend.h"

#include "platform/win32/WideText.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

// File's descriptors (platform/File.cpp): the C runtime's descriptors over the W open, in binary
// mode and not inherited by children. Windows files have no mode that makes a program.
namespace platform::backend {

int OpenDescriptor(const std::string& path, OpenFor purpose) {
    std::wstring wide = WidePath(path);
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (purpose) {
        case OpenFor::Reading:
            flags |= _O_RDONLY;
            break;
        case OpenFor::Writing:
        case OpenFor::WritingProgram: {
            // A new file in place of whatever stood there: deleting a symbolic link removes the
            // link, and a name that is still taken (a folder, a junction) fails the creation.
            flags |= _O_WRONLY | _O_CREAT | _O_EXCL;
            int fd = ::_wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
            if (fd < 0 && ::DeleteFileW(wide.c_str()))
                fd = ::_wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
            return fd;
        }
        case OpenFor::Creating:
        case OpenFor::CreatingProgram:
            // Fails where any name stands, a link included: a link is never opened to be created.
            flags |= _O_WRONLY | _O_CREAT | _O_EXCL;
            break;
        case OpenFor::Appending: {
            DWORD attributes = ::GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                return -1;  // never written through a link
            flags |= _O_WRONLY | _O_APPEND;
            break;
        }
    }
    return ::_wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
}

bool WriteDescriptor(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
        int n = ::_write(fd, data, piece);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t ReadDescriptor(int fd, void* data, std::size_t size) {
    unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    return ::_read(fd, data, piece);
}

bool CloseDescriptor(int fd) {
    return ::_close(fd) == 0;
}

bool SyncDescriptor(int fd) {
    return ::_commit(fd) == 0;  // FlushFileBuffers on the descriptor's handle
}

bool IsOutOfSpace(int error) {
    return error == ENOSPC;  // the C runtime's name for ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL
}

}  // namespace platform::backend
