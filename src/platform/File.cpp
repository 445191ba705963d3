#include "platform/File.h"

#include "platform/Backend.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>

// The buffering and the mode rule of File; the descriptors are the backend's.
namespace platform {
namespace {

// Large system calls: many small writes cost far more than the copying into this buffer.
constexpr std::size_t kWriteBufferSize = 256 * 1024;

}  // namespace

File::~File() {
    Close();
}

bool File::CreateForWrite(const std::string& path, ModeRule rule) {
    bool opened = OpenWriting(path, rule == ProgramMode ? backend::OpenFor::WritingProgram : backend::OpenFor::Writing);
    applyMode_ = opened && rule == ModeFromContent;
    if (applyMode_)  // the mode is applied by name when the file closes
        path_ = path;
    return opened;
}

bool File::CreateNew(const std::string& path, ModeRule rule) {
    bool opened =
        OpenWriting(path, rule == ProgramMode ? backend::OpenFor::CreatingProgram : backend::OpenFor::Creating);
    applyMode_ = opened && rule == ModeFromContent;
    if (applyMode_)  // the mode is applied by name when the file closes
        path_ = path;
    return opened;
}

bool File::OpenForAppend(const std::string& path) {
    return OpenWriting(path, backend::OpenFor::Appending);
}

bool File::OpenWriting(const std::string& path, backend::OpenFor purpose) {
    Close();
    fd_ = backend::OpenDescriptor(path, purpose);
    outOfSpace_ = fd_ < 0 && backend::IsOutOfSpace(errno);
    if (fd_ < 0)
        return false;
    writing_ = true;
    applyMode_ = false;
    failed_ = false;
    firstBytes_.clear();
    buffer_.clear();
    return true;
}

bool File::OpenForRead(const std::string& path) {
    Close();
    fd_ = backend::OpenDescriptor(path, backend::OpenFor::Reading);
    writing_ = false;
    failed_ = false;
    return fd_ >= 0;
}

bool File::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || !writing_ || failed_)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (firstBytes_.size() < 4)
        firstBytes_.append(bytes, std::min<std::size_t>(size, 4 - firstBytes_.size()));
    if (buffer_.size() + size > kWriteBufferSize && !Flush())
        return false;
    if (size >= kWriteBufferSize)
        return WriteOut(bytes, size);
    // The buffer grows with what is written, up to its size: a file of a few hundred bytes takes
    // that much memory, not 256 KiB to be given back at once (a quarter million small files).
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool File::WriteOut(const char* data, std::size_t size) {
    if (backend::WriteDescriptor(fd_, data, size))
        return true;
    failed_ = true;
    outOfSpace_ = backend::IsOutOfSpace(errno);
    return false;
}

bool File::Flush() {
    if (fd_ < 0 || !writing_ || failed_)
        return false;
    bool ok = WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool File::Sync() {
    return Flush() && backend::SyncDescriptor(fd_);
}

std::int64_t File::Read(void* data, std::size_t size) {
    if (fd_ < 0 || writing_)
        return -1;
    return backend::ReadDescriptor(fd_, data, size);
}

bool File::Close() {
    if (fd_ < 0)
        return !failed_;
    bool ok = true;
    if (writing_) {
        ok = Flush() && !failed_;
        if (applyMode_)  // an appended file keeps its mode: its first bytes came before
            ApplyFileModeForContent(path_, firstBytes_);
    }
    if (!backend::CloseDescriptor(fd_))
        ok = false;
    fd_ = -1;
    writing_ = false;
    std::vector<char>().swap(buffer_);
    return ok;
}

}  // namespace platform
