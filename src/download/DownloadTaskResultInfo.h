#pragma once

#include "download/DownloadTaskInfo.h"

#include <cstddef>
#include <cstdint>

// The outcome of one task: a copy of the task, then the transfer's result code (200, another HTTP
// status, or -1..-5; -1 also when no processor existed for any task of the segment).
struct DownloadTaskResultInfo : DownloadTaskInfo {
    std::int32_t result = 0;
    // Which server of the segment's mirror set brought it (0: the one its url names).
    std::size_t mirror = 0;
};
