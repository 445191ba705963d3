#pragma once

#include "base/Md5.h"
#include "download/DownloadTaskInfo.h"
#include "download/GunzipStream.h"

#include <cstdint>
#include <string>

// The staging folder's folder of parts and their checkpoints.
inline constexpr const char* kResumeFolderName = "resume";

// The checkpoint of a large file while it is written: what a later run needs to go on from the
// staged part after a kill, a crash, a power cut or a quit. The part holds the first `output`
// bytes of the file; the stream continues at `point` (the range's bytes taken, the inflater at a
// deflate block boundary) with the MD5 state of those bytes; `task` names the config line it
// belongs to. Both files live in the staging folder's resume folder, named after the file:
// <32 hexadecimal digits>.part and .ckpt (.ckpt.new while a checkpoint is being replaced).
struct FileCheckpoint {
    std::string task;  // the task's name, MD5 tag, package folder, offset and length
    std::uint64_t output = 0;
    GunzipStream::ResumePoint point;
    Md5Context md5;

    // What ties a checkpoint to one config line.
    static std::string TaskLine(const DownloadTaskInfo& task);
    // The part and checkpoint of the file `name` in `folder` (ending with a separator).
    static std::string PartPath(const std::string& folder, const std::string& name);
    static std::string CheckpointPath(const std::string& folder, const std::string& name);
    // Whether `fileName` is one that files of this kind are named (a part, a checkpoint, or a
    // checkpoint being replaced), and of which file: its key, the 32 digits.
    static bool IsOwnFileName(const std::string& fileName, std::string& key);
    static std::string KeyOf(const std::string& name);

    std::string Serialize() const;
    // False for anything Serialize did not write (a file cut short included).
    static bool Parse(const std::string& text, FileCheckpoint& checkpoint);
};
