#include "download/CDNResourceDataProcessor.h"

#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "base/TextConversions.h"
#include "base/Trace.h"
#include "download/FileCheckpoint.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Staged names: a folder per worker thread, then this process's id and a counter, so no two
// files (of this or a concurrent updater) ever share one, whatever the published names are. A
// file is created in, and renamed out of, its own thread's folder: the workers do not queue for
// one shared folder's lock.
std::string UniqueStagedName() {
    static std::atomic<std::uint64_t> counter{0};
    static std::atomic<int> threads{0};
    static const std::string prefix = std::to_string(platform::CurrentProcessId()) + "-";
    // A plain number: mingw-w64 frees a thread's thread_local storage before it runs the
    // destructors of the objects in it.
    thread_local const int worker = ++threads;
    return "w" + std::to_string(worker) + "/" + prefix + std::to_string(++counter);
}

// Members up to this size are gathered and inflated whole; larger ones stream through zlib, so a
// worker never holds more than this of one file's input.
constexpr std::uint32_t kWholeMemberLength = 1024 * 1024;

}  // namespace

CDNResourceDataProcessor::CDNResourceDataProcessor(DownloadTaskInfo task)
    : DownloadDataProcessor(std::move(task)),
      sink_([this](const unsigned char* data, std::size_t size) { return Output(data, size); }) {}

CDNResourceDataProcessor::~CDNResourceDataProcessor() {
    Discard(Keep::Resumable);
}

void CDNResourceDataProcessor::Discard(Keep keep) {
    file_.Close();
    inPlace_ = false;
    std::string().swap(held_);
    if (keep == Keep::Resumable && hasCheckpoint_) {
        // The part and its checkpoint stay for a later run.
        staged_.clear();
        return;
    }
    if (!staged_.empty())
        platform::RemoveFile(staged_);
    staged_.clear();
    RemoveCheckpoint();
}

void CDNResourceDataProcessor::RemoveCheckpoint() {
    if (Checkpointed())
        platform::RemoveFile(FileCheckpoint::CheckpointPath(resumeFolder_, task().name));
    hasCheckpoint_ = false;
}

void CDNResourceDataProcessor::SetCheckpoints(const std::string& folder, std::uint64_t interval) {
    resumeFolder_ = folder;
    checkpointInterval_ = interval;
    gunzip_.SetResumePointCallback([this](const GunzipStream::ResumePoint& point) { SaveCheckpoint(point); });
}

void CDNResourceDataProcessor::SaveCheckpoint(const GunzipStream::ResumePoint& point) {
    // The first output bytes wait for the file's mode until there are four of them.
    if (!file_.IsOpen() || failed_)
        return;
    FileCheckpoint checkpoint;
    checkpoint.task = FileCheckpoint::TaskLine(task());
    checkpoint.output = output_;
    checkpoint.point = point;
    checkpoint.md5 = md5_;
    // The part's bytes go to the system before the checkpoint that vouches for them.
    if (!file_.Flush() || !platform::WriteFileAtomically(FileCheckpoint::CheckpointPath(resumeFolder_, task().name),
                                                         checkpoint.Serialize()))
        return;
    hasCheckpoint_ = true;
    checkpointedAt_ = static_cast<std::int64_t>(point.input);
    checkpointTime_ = std::chrono::steady_clock::now();
}

bool CDNResourceDataProcessor::Begin(std::uint32_t) {
    written_ = 0;
    if (begun_)
        return false;
    if (waiting_) {
        begun_ = passing_ = true;
        return true;
    }
    if (stagingFolder_.empty() || !IsSafeResourceName(task().name))
        return false;
    // Nothing touches the disk until the first bytes come out: a segment begins thousands of
    // files at once.
    Discard(Keep::Nothing);
    gunzip_.Reset();
    md5_ = Md5Context();
    pending_.clear();
    output_ = 0;
    checkpointedAt_ = 0;
    checkpointTime_ = std::chrono::steady_clock::now();
    complete_ = failed_ = arrived_ = mismatched_ = false;
    begun_ = true;
    return true;
}

bool CDNResourceDataProcessor::OpenStaged(const std::string& firstBytes) {
    // The mode is known from the first bytes: no mode change after the file is written.
    auto mode = platform::LooksLikeProgram(firstBytes) ? platform::File::ProgramMode : platform::File::KeepMode;
    // A file no record names has nothing to keep intact until its bytes are checked: it is made
    // where it belongs (unless something stands there), and the rename, half the cost of a small
    // file, is saved. Its name is noted first, so the next start can remove it when a kill leaves
    // it unrecorded.
    if (newFiles_ && task().newFile && !Checkpointed() && ResolveResourcePath(baseDir_, task().name, staged_) &&
        newFiles_->Note(task().name) && file_.CreateNew(staged_, mode)) {
        inPlace_ = true;
        return true;
    }
    // A part a later run may go on with has a name of its own; one that starts over replaces it.
    staged_ =
        Checkpointed() ? FileCheckpoint::PartPath(resumeFolder_, task().name) : stagingFolder_ + UniqueStagedName();
    // A thread's folder is made with its first file (one removed meanwhile is made again), as a
    // real folder.
    std::string folder;
    if (file_.CreateForWrite(staged_, mode) ||
        (ParentFolder(staged_, folder) && MakeRealFolderChain(FolderAbove(stagingFolder_), folder) &&
         file_.CreateForWrite(staged_, mode)))
        return true;
    if (floor_ && file_.OutOfSpace())
        floor_->MarkFull();
    staged_.clear();
    return false;
}

bool CDNResourceDataProcessor::WriteOut(const void* data, std::size_t size) {
    if (floor_ && !floor_->Take(size))
        return false;
    if (file_.Write(data, size))
        return true;
    if (floor_ && file_.OutOfSpace())
        floor_->MarkFull();
    return false;
}

bool CDNResourceDataProcessor::Output(const unsigned char* data, std::size_t size) {
    Md5Update(md5_, data, size);
    output_ += size;
    if (file_.IsOpen())
        return WriteOut(data, size);
    if (pending_.size() + size < 4) {
        pending_.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    std::string first = pending_ + std::string(reinterpret_cast<const char*>(data), 4 - pending_.size());
    bool ok = OpenStaged(first) && WriteOut(pending_.data(), pending_.size()) && WriteOut(data, size);
    pending_.clear();
    return ok;
}

bool CDNResourceDataProcessor::InflatesWhole() const {
    return task().offset >= 0 && task().length <= kWholeMemberLength && !Checkpointed();
}

bool CDNResourceDataProcessor::Write(const char* data, std::uint32_t size) {
    if (passing_)
        return true;
    if (!begun_ || failed_ || complete_)
        return false;
    const bool whole = InflatesWhole();
    // A member that came in one piece (the usual case) is inflated where it lies.
    const bool inOnePiece = written_ == 0 && size >= task().length;
    if (whole && !inOnePiece) {
        held_.reserve(task().length);
        held_.append(data, size);
    } else if (!whole && !gunzip_.Feed(data, size, sink_)) {
        failed_ = true;
        Discard(Keep::Nothing);
        return false;
    }
    written_ += size;
    if (Checkpointed()) {
        // Every interval, or every ten seconds on a slow line once some of it has come.
        const auto since = static_cast<std::uint64_t>(written_ - checkpointedAt_);
        if (since >= checkpointInterval_ ||
            (since >= checkpointInterval_ / 16 &&
             std::chrono::steady_clock::now() - checkpointTime_ >= std::chrono::seconds(10)))
            gunzip_.RequestResumePoint();
    }
    if (written_ > highWater_) {
        std::int64_t growth = written_ - highWater_;
        highWater_ = written_;
        if (progressCallback_)
            progressCallback_(growth);
    }
    if (task().offset < 0 || written_ < static_cast<std::int64_t>(task().length))
        return true;
    if (!whole)
        return Complete(gunzip_.End(sink_));
    const bool inflated =
        inOnePiece ? gunzip_.InflateWhole(data, size, sink_) : gunzip_.InflateWhole(held_.data(), held_.size(), sink_);
    std::string().swap(held_);
    return Complete(inflated);
}

bool CDNResourceDataProcessor::Complete(bool whole) {
    complete_ = true;
    if (whole && !file_.IsOpen())
        whole = OpenStaged(pending_) && WriteOut(pending_.data(), pending_.size());
    whole = file_.Close() && whole;
    if (!whole && floor_ && file_.OutOfSpace())
        floor_->MarkFull();
    if (!whole) {
        failed_ = true;
        Discard(Keep::Nothing);
        return false;
    }
    std::uint8_t digest[16];
    Md5Final(md5_, digest);
    std::string actual = ToHexUpper(std::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
    if (IsMd5Tag(task().md5) && !EqualsIgnoringAsciiCase(actual, task().md5)) {
        TraceLine("文件校验失败\t" + task().name + "\t配置:" + task().md5 + "\t实际:" + actual);
        Discard(Keep::Nothing);
        mismatched_ = true;
        return true;
    }
    if (baseDir_.empty()) {
        arrived_ = true;
        Tell(Placement::Placed);
        return true;
    }
    if (!deferred_)
        return Place();
    waiting_ = true;
    Tell(Placement::Checked);
    return true;
}

bool CDNResourceDataProcessor::Place() {
    waiting_ = false;
    std::string target, folder;
    if (!inPlace_)
        ResolveResourcePath(baseDir_, task().name, target);
    Tell(Placement::Placing);
    // Folders are made ahead of a run (the base folder checked there too); one removed meanwhile
    // is made again here, as a real folder.
    bool moved =
        inPlace_ || platform::RenameFile(staged_, target) ||
        (ParentFolder(target, folder) && (CreateFolderChain(baseDir_), MakeRealFolderChain(baseDir_, folder)) &&
         platform::RenameFile(staged_, target));
    if (!moved) {
        TraceLine("文件无法放置\t" + target + "\t错误代码:" + std::to_string(platform::LastErrorCode()));
        Tell(Placement::NotPlaced);
        failed_ = true;
        Discard(Keep::Nothing);
        return false;
    }
    staged_.clear();
    // The part is the target now: nothing is left to go on from.
    RemoveCheckpoint();
    arrived_ = true;
    Tell(Placement::Placed);
    return true;
}

void CDNResourceDataProcessor::Tell(Placement step) {
    if (placementCallback_)
        placementCallback_(*this, step);
}

bool CDNResourceDataProcessor::Finish() {
    bool begun = begun_;
    begun_ = false;
    if (passing_) {
        passing_ = false;
        return true;
    }
    // A whole-body task learns that its body is complete only here.
    if (begun && !complete_ && !failed_ && task().offset < 0 && written_ > 0)
        Complete(gunzip_.End(sink_));
    if (arrived_ || mismatched_ || waiting_)
        return true;
    // A range cut short, damaged data or nothing at all: the old target stays as it was. A cut
    // part that a checkpoint vouches for stays for a later run.
    Discard(failed_ ? Keep::Nothing : Keep::Resumable);
    gunzip_.Reset();
    written_ = 0;
    return false;
}

std::uint64_t CDNResourceDataProcessor::HeldBytes() const {
    if (task().offset < 0 || failed_)
        return 0;
    return complete_ ? task().length : static_cast<std::uint64_t>(written_);
}

bool CDNResourceDataProcessor::Resume(std::uint32_t) {
    if (begun_ || failed_ || complete_ || written_ == 0)
        return false;
    begun_ = true;
    return true;
}

bool CDNResourceDataProcessor::ResumeFromCheckpoint() {
    if (!Checkpointed() || task().offset < 0 || begun_)
        return false;
    const std::string part = FileCheckpoint::PartPath(resumeFolder_, task().name);
    std::string text;
    FileCheckpoint checkpoint;
    // Neither is followed through a link: what stands in their place is not what this run wrote.
    if (!platform::ReadWholeFile(FileCheckpoint::CheckpointPath(resumeFolder_, task().name), text,
                                 platform::Links::Refuse) ||
        !FileCheckpoint::Parse(text, checkpoint) || checkpoint.task != FileCheckpoint::TaskLine(task()) ||
        checkpoint.point.input >= task().length || platform::KindOfEntry(part) != platform::EntryKind::File) {
        staged_ = part;
        Discard(Keep::Nothing);
        return false;
    }
    // The owner counted these bytes as fetched already, whatever the part turns out to hold.
    highWater_ = std::max<std::int64_t>(highWater_, static_cast<std::int64_t>(checkpoint.point.input));
    Md5Context hashed;
    std::string window;
    const auto windowSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(checkpoint.point.memberOutput, GunzipStream::kWindowSize));
    staged_ = part;
    if (!ReadPart(checkpoint.output, windowSize, hashed, window) ||
        SaveMd5State(hashed) != SaveMd5State(checkpoint.md5) ||
        !platform::TruncateFile(part, static_cast<std::int64_t>(checkpoint.output)) ||
        !gunzip_.ResumeAt(checkpoint.point, reinterpret_cast<const unsigned char*>(window.data()), window.size()) ||
        !file_.OpenForAppend(part)) {
        TraceLine("断点续传数据无效,重新下载\t" + task().name);
        gunzip_.Reset();
        Discard(Keep::Nothing);
        return false;
    }
    md5_ = checkpoint.md5;
    output_ = checkpoint.output;
    written_ = static_cast<std::int64_t>(checkpoint.point.input);
    checkpointedAt_ = written_;
    checkpointTime_ = std::chrono::steady_clock::now();
    hasCheckpoint_ = true;
    pending_.clear();
    complete_ = failed_ = arrived_ = mismatched_ = false;
    TraceLine("断点续传\t" + task().name + "\t" + std::to_string(written_));
    return true;
}

bool CDNResourceDataProcessor::ReadPart(std::uint64_t output,
                                        std::size_t windowSize,
                                        Md5Context& md5,
                                        std::string& window) const {
    platform::File file;
    if (!file.OpenForRead(staged_))
        return false;
    std::vector<char> buffer(256 * 1024);
    std::uint64_t done = 0;
    while (done < output) {
        auto step = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), output - done));
        std::int64_t got = file.Read(buffer.data(), step);
        if (got <= 0)
            return false;
        Md5Update(md5, buffer.data(), static_cast<std::size_t>(got));
        // The window is the part's last bytes before the checkpoint.
        const std::uint64_t end = done + static_cast<std::uint64_t>(got);
        if (end + windowSize > output) {
            const std::uint64_t from = std::max<std::uint64_t>(done, output - windowSize);
            window.append(buffer.data() + (from - done), static_cast<std::size_t>(end - from));
        }
        done = end;
    }
    return true;
}

bool CDNResourceDataProcessor::Hold() {
    begun_ = false;
    return !failed_;
}

bool CDNResourceDataProcessor::GetContent(std::string& out) {
    std::string path = staged_;
    if (begun_ || (path.empty() && (baseDir_.empty() || !ResolveResourcePath(baseDir_, task().name, path))) ||
        !platform::FileExists(path))
        return true;
    return ReadRawFile(path, out);
}
