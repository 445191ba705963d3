#pragma once

#include "base/Md5.h"
#include "download/DownloadDataProcessor.h"
#include "download/FreeSpaceFloor.h"
#include "download/GunzipStream.h"
#include "download/NewFileLog.h"
#include "platform/File.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Writes one game or launcher file. The range's bytes are inflated as they arrive (GunzipStream)
// into a file of the staging folder under a name no other file uses; the target is not touched
// while they arrive. With a log of new files, a new game file (DownloadTaskInfo::newFile) whose
// target is free is written where it belongs instead, its name noted in the log first: there is
// nothing to keep intact, and a fresh install costs a create per file instead of a create and a
// rename. That file counts as staged below. When the whole range is here and its stream ended
// whole, the MD5 of what was written is compared with the task's tag (when the tag is 32
// hexadecimal digits):
// - a match: the file is renamed over the target (a game file), or stays staged for the owner
//   (no base folder: a launcher file, which goes into the journal); it has arrived;
// - a mismatch: the staged file is removed with a trace line naming the file and both digests;
//   the attempt goes on (the file's bytes are what the server holds, a retry changes nothing)
//   and the owner fails this file alone.
// A range cut short is held for the next attempt (Hold), which continues inflating where this one
// stopped (Resume). Damaged data or a file-system error fails the attempt and removes the staged
// file, as does a range that ends cut short, so an old target stays as it was. Folders are the
// owner's to make beforehand (a missing one is made at the rename).
//
// With deferred placement the checked file waits, closed and staged, until the owner calls
// Place(): an owner can then make the content of many files durable with one sync and write them
// down before any of them is renamed over its target. A later attempt of the same segment (another
// file of it failed) passes a waiting file's bytes by: it has its checked bytes already.
//
// Progress counts each byte once across attempts: only bytes beyond the highest count any
// attempt reached are reported, as growth, through the progress callback (on the worker thread).
//
// A large file can outlive the process that writes it (SetCheckpoints): it is staged as a part
// of a name of its own in the resume folder, and at intervals a checkpoint beside it records how
// to go on from there (FileCheckpoint). A range cut short, a cancel or the end of the process
// leaves the part and its last checkpoint; damaged data, a mismatch or a new start removes both.
// A later run continues from them (ResumeFromCheckpoint) when they still fit its task.
class CDNResourceDataProcessor : public DownloadDataProcessor {
public:
    using ProgressCallback = std::function<void(std::int64_t growth)>;
    // Where a checked file is on its way, told on the thread that writes or places it.
    enum class Placement {
        Checked,    // deferred placement: checked and staged, waiting for Place()
        Placing,    // about to be renamed over its target (written there already when inPlace())
        Placed,     // in place (without target: checked and staged); it has arrived
        NotPlaced,  // that rename failed; the staged file is removed right after the call
    };
    using PlacementCallback = std::function<void(CDNResourceDataProcessor&, Placement)>;

    explicit CDNResourceDataProcessor(DownloadTaskInfo task);
    ~CDNResourceDataProcessor() override;  // removes a staged file still there

    // The updater's own folder for files being written, ending with a separator. Required.
    void SetStagingFolder(const std::string& folder) { stagingFolder_ = folder; }
    // The folder the task's name is resolved below for the target, ending with a separator.
    // Empty: no target, the checked file stays staged (stagedPath()).
    void SetBaseDir(const std::string& baseDir) { baseDir_ = baseDir; }
    // Bind directly after construction, before the processor is handed to a transfer.
    void SetProgressCallback(ProgressCallback callback) { progressCallback_ = std::move(callback); }
    // Told around the rename of a checked file, so an owner can write down the file before it is
    // in place and never lose one to a kill between the two.
    void SetPlacementCallback(PlacementCallback callback) { placementCallback_ = std::move(callback); }
    // The run's floor under free space, shared: what comes out of the stream is written only while
    // the floor allows it; a write the floor refuses, or one the file system refuses for lack of
    // space, fails the attempt like any other write error, and the floor records it.
    void SetFreeSpaceFloor(std::shared_ptr<FreeSpaceFloor> floor) { floor_ = std::move(floor); }
    // The run's log of new files, shared: a new file whose target is free is written there.
    void SetNewFileLog(std::shared_ptr<NewFileLog> log) { newFiles_ = std::move(log); }
    // A checked file with a target waits for Place() instead of being renamed at once.
    void SetDeferredPlacement(bool deferred) { deferred_ = deferred; }
    // Renames a checked file over its target (told Placing, then Placed or NotPlaced). False when
    // the rename failed; the staged file is then gone. Between attempts, or on any one thread
    // once its segment is over; not during an attempt.
    bool Place();
    // Keeps checkpoints in `folder` (ending with a separator) every `interval` bytes of the range,
    // or every ten seconds once a sixteenth of that has come. Bind after construction.
    void SetCheckpoints(const std::string& folder, std::uint64_t interval);
    // Goes on from the checkpoint an earlier process left for this file, when it names this task
    // and the part holds exactly the bytes it vouches for (they are hashed again): the range's
    // first HeldBytes() bytes are then here, and their progress is not reported again. Otherwise
    // the part and checkpoint are removed and the file starts over. Before the first attempt.
    bool ResumeFromCheckpoint();

    bool Begin(std::uint32_t contentLength) override;
    bool Finish() override;
    bool Write(const char* data, std::uint32_t size) override;
    // The content of the checked file (target or staged), when no attempt is in progress.
    bool GetContent(std::string& out) override;

    // The range's bytes taken so far (all of them once the file is complete), for a ranged task.
    std::uint64_t HeldBytes() const override;
    bool Resume(std::uint32_t contentLength) override;
    // Keeps the staged file and the inflater as they are; false when the file has failed.
    bool Hold() override;

    // The last attempt brought the file: checked and in place (or staged).
    bool arrived() const { return arrived_; }
    // Checked and waiting for Place().
    bool waiting() const { return waiting_; }
    // Written where it belongs, where nothing stood: Place() has nothing to rename.
    bool inPlace() const { return inPlace_; }
    // The staged file while it is written and placed, and afterwards of an arrived file without
    // target; empty otherwise.
    const std::string& stagedPath() const { return staged_; }

private:
    // What Discard leaves: nothing, or a part that its checkpoint vouches for.
    enum class Keep { Nothing, Resumable };

    bool Output(const unsigned char* data, std::size_t size);
    bool WriteOut(const void* data, std::size_t size);
    bool OpenStaged(const std::string& firstBytes);
    // Judges the attempt once the stream has ended (`whole`: whether it ended whole).
    bool Complete(bool whole);
    // A small ranged member is inflated in one piece once all of it is here.
    bool InflatesWhole() const;
    void Tell(Placement step);
    void Discard(Keep keep);
    bool Checkpointed() const { return !resumeFolder_.empty(); }
    void RemoveCheckpoint();
    void SaveCheckpoint(const GunzipStream::ResumePoint& point);
    // Hashes the part's first `output` bytes into `md5` and keeps its last `windowSize` in `window`.
    bool ReadPart(std::uint64_t output, std::size_t windowSize, Md5Context& md5, std::string& window) const;

    std::string stagingFolder_;
    std::string baseDir_;
    ProgressCallback progressCallback_;
    PlacementCallback placementCallback_;
    std::shared_ptr<FreeSpaceFloor> floor_;
    std::shared_ptr<NewFileLog> newFiles_;
    GunzipStream::Sink sink_;

    bool begun_ = false;     // between a successful Begin and the next Finish
    bool complete_ = false;  // the whole range arrived (and was judged)
    bool failed_ = false;    // this attempt cannot bring the file any more
    bool arrived_ = false;
    bool deferred_ = false;
    bool waiting_ = false;     // checked, staged, waiting for Place()
    bool inPlace_ = false;     // the staged file is the target, made where nothing stood
    bool passing_ = false;     // this attempt passes the bytes of a waiting file by
    bool mismatched_ = false;  // the last attempt's bytes did not match the tag
    GunzipStream gunzip_;
    Md5Context md5_;
    platform::File file_;
    std::string staged_;   // the staged file, once created
    std::string pending_;  // the first output bytes (fewer than 4) while the file waits for its mode
    std::string held_;     // the range's bytes so far, for a member inflated whole that came in pieces
    std::int64_t written_ = 0;
    std::int64_t highWater_ = 0;
    std::uint64_t output_ = 0;  // bytes that came out of the stream in this attempt (or since the checkpoint)

    std::string resumeFolder_;  // empty: no checkpoints
    std::uint64_t checkpointInterval_ = 0;
    bool hasCheckpoint_ = false;       // one vouches for the current part
    std::int64_t checkpointedAt_ = 0;  // range bytes taken at the last checkpoint (or the start)
    std::chrono::steady_clock::time_point checkpointTime_;
};
