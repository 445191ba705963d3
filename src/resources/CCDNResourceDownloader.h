#pragma once

#include "download/CDNResourceDataProcessor.h"
#include "download/DownloadTimings.h"
#include "download/DownloaderTaskProcessor.h"
#include "resources/BatchPlacer.h"
#include "resources/LauncherJournal.h"
#include "resources/RecordTexts.h"
#include "resources/ResourceCompareResultInfo.h"
#include "resources/ResoureConfigInfo.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DownloaderTaskDispatcher;
class DownloadDataProcessor;
class MirrorSet;

// Workers fetching from the CDN at once.
inline constexpr int kDownloadThreads = 3;

enum CDNDownloadState : int { DownloadSucceeded = 1, DownloadFailed = 2 };
enum DownloadKind : int { DownloadKindConfig = 1, DownloadKindResource = 2, DownloadKindLauncher = 3 };

// Turns the resource manager's requests (fetch the CDN config; fetch a list of files) into
// download tasks, makes each task's processor when a worker asks, interprets each result, stages
// launcher files in the launcher journal, counts bytes, and reports through four callbacks.
//
// Threads: configuration and the two Start operations on the caller's thread (the UI thread, or
// the worker that delivered the config); GetProcessor, OnTaskResult, OnAllTasksFinished and the
// byte count on worker threads; the placing of checked game files (PlaceBatch, with the placing
// and file-done callbacks) on the placer's thread. Locks, outermost first: the processor-map lock
// (covers insertion and the whole of OnTaskResult, so results are handled one at a time), then
// the byte lock; the dispatcher's lock and the resource manager's lock may be taken inside the map
// lock, never the other way round. OnAllTasksFinished runs under the dispatcher's lock, takes none
// of these and waits for the placer, whose thread takes only the resource manager's lock.
//
// A process-wide singleton, made on first use and never destroyed.
class CCDNResourceDownloader final : public DownloaderTaskProcessor {
public:
    // The list and the text its records point into are the receiver's.
    using ConfigCallback = std::function<void(CDNDownloadState, RecordTexts&&, ResoureConfigList&&)>;
    using RunFinishedCallback = std::function<void(CDNDownloadState, DownloadKind)>;
    using FileDoneCallback = std::function<void(const DownloadTaskInfo&, CDNDownloadState)>;
    using ProgressCallback = std::function<void(std::int64_t downloaded, std::int64_t total)>;
    // Game files whose checked bytes are on the disk and are about to be renamed from their staged
    // files over their targets (`placing`), or whose renames failed (their staged files go right
    // after). A file made where it belongs (`inPlace`: nothing stood there) has no rename left.
    // The receiver writes them down, on the disk, before it returns; false stops the renames. The
    // file-done callback follows each rename that succeeded.
    struct StagedFile {
        const DownloadTaskInfo& task;
        const std::string& stagedPath;
        bool inPlace;
    };
    using PlacingCallback = std::function<bool(const std::vector<StagedFile>& files, bool placing)>;

    static CCDNResourceDownloader& GetInstance();

    // Set by the resource manager before a run; not while a run is active.
    void Configure(const std::string& cdnBase,
                   const std::string& configAddress,
                   const std::string& gameFolder,
                   const std::string& launcherFolder,
                   const std::string& stagingFolder);
    // The other CDNs the update-address service named, which serve the same files: each by its
    // config address and its base, derived as for the first. They become the mirrors of the
    // configured one for the update check that follows (a new set each time: a CDN left as too
    // slow is tried again by the next check). Set after Configure, while no run is active.
    struct CdnMirror {
        std::string configAddress;
        std::string base;
    };
    void SetMirrors(const std::vector<CdnMirror>& mirrors);
    // Set while no run is active (the callbacks are read by worker threads without a lock).
    void SetCallbacks(ConfigCallback config,
                      RunFinishedCallback runFinished,
                      FileDoneCallback fileDone,
                      PlacingCallback placing,
                      ProgressCallback progress);
    // Waits of the engine (tests shorten them); applies to a dispatcher made afterwards.
    void SetTimings(const DownloadTimings& timings) { timings_ = timings; }
    const DownloadTimings& timings() const { return timings_; }
    // Asked with the config's address (of the CDN that answered) and its body on the worker that
    // fetched it, before the body is read; false fails the config. Empty: every config is read.
    // Set while no run is active.
    using ConfigCheck = std::function<bool(const std::string& configAddress, const std::string& body)>;
    void SetConfigCheck(ConfigCheck check) {
        std::lock_guard<std::recursive_mutex> guard(mapLock_);
        configCheck_ = std::move(check);
    }

    // Fetches the CDN config (kind 1, the whole body). Returns 1.
    int StartConfigDownload();
    // Fetches the listed files (kind 2 or 3); the list is taken over. Returns 1.
    int StartDownload(ResourceCompareList list, DownloadKind kind);
    // Config address + "?r=" + local time (kind 1); base + packageDir + "/kx_game.kxpkg" (2, 3).
    std::string BuildUrl(DownloadKind kind, const std::string& packageDir) const;

    // Ends the launcher journal of the last launcher run with the new launcher manifest (state
    // byte 1). False when the journal is not intact or the manifest is empty; the journal is then
    // deleted, because a restart with half a journal would bring nothing new.
    bool CompleteLauncherJournal(const std::string& manifestText);

    // The last file run stopped because the game root's file system reached its floor under free
    // space, or was full (FreeSpaceFloor). Read after the run-finished callback was called.
    bool RanOutOfSpace() const;

    // The dispatcher, null before the first run.
    DownloaderTaskDispatcher* GetDispatcher() const;

    DownloadDataProcessor* GetProcessor(const DownloadTaskInfo& task) override;
    void OnTaskResult(const DownloadTaskResultInfo& result) override;
    void OnAllTasksFinished() override;

private:
    CCDNResourceDownloader();
    ~CCDNResourceDownloader() = default;

    void ConfigFinished(const DownloadTaskResultInfo& result, DownloadDataProcessor& processor);
    void FileFinished(const DownloadTaskResultInfo& result, DownloadDataProcessor& processor);
    // Counts bytes on the worker threads; reports the count at most every kProgressInterval,
    // and always the last byte of the run.
    void OnBytesWritten(std::int64_t growth);
    // The folders of a run's files, made once (real folders: a link in the way is removed).
    void MakeFoldersAhead(const ResourceCompareList& list, DownloadKind kind);
    // Checked game files: their content on the disk with one sync of the file system, then written
    // down (the placing callback), then each renamed over its target. On the placer's thread;
    // returns the files that failed.
    std::size_t PlaceBatch(BatchPlacer::Batch& files);
    // Inserts under the map lock; false (with the trace line) when the name is taken.
    bool InsertProcessor(std::unique_ptr<DownloadDataProcessor> processor);
    // The staging folder's folder of parts a later run may go on with.
    std::string ResumeFolder() const;
    // The parts earlier runs kept for files of `list` whose checkpoint still names their config
    // line, with the range bytes each holds; every other part and checkpoint there is removed.
    std::map<std::string, std::uint64_t> KeepResumableParts(const ResourceCompareList& list);

    std::string cdnBase_;
    std::string configAddress_;
    std::string gameFolder_;
    std::string launcherFolder_;
    // The updater's own folder under the game root for files being written (no published name
    // can collide with them); launcher files wait there until they are in the journal.
    std::string stagingFolder_;
    DownloadTimings timings_;

    ConfigCheck configCheck_;
    ConfigCallback configCallback_;
    RunFinishedCallback runFinishedCallback_;
    FileDoneCallback fileDoneCallback_;
    PlacingCallback placingCallback_;
    ProgressCallback progressCallback_;

    // The configured CDN and its mirrors; null with one CDN alone.
    std::shared_ptr<MirrorSet> mirrors_;
    // Config addresses by mirror; the first is configAddress_.
    std::vector<std::string> mirrorConfigAddresses_;
    // Times the config was asked again from another CDN after one answered with a config that
    // could not be used.
    std::size_t configRetries_ = 0;

    std::unique_ptr<DownloaderTaskDispatcher> dispatcher_;
    std::recursive_mutex mapLock_;
    // By name, looked up twice per file; no order needed. A key is a view of its processor's own
    // task name.
    std::unordered_map<std::string_view, std::unique_ptr<DownloadDataProcessor>> processors_;

    std::atomic<int> queued_{0};
    std::atomic<int> finished_{0};
    std::atomic<int> failures_{0};  // results other than 200 (and unstaged launcher files)

    std::mutex byteLock_;
    std::int64_t downloaded_ = 0;
    std::int64_t total_ = 0;
    std::chrono::steady_clock::time_point nextReport_;  // no byte count is reported before it
    std::atomic<DownloadKind> currentKind_{DownloadKindConfig};

    std::unique_ptr<LauncherJournal> journal_;
    // The floor of the current file run, shared with its processors (a waiting processor may
    // outlive the run that made it).
    std::shared_ptr<FreeSpaceFloor> floor_;
    // The names of the new files the current resource run writes where they belong; none for
    // other runs, or when the log cannot be written (every file is staged then).
    std::shared_ptr<NewFileLog> newFiles_;

    // Checked game files whose segments have ended, placed a batch at a time while the workers go
    // on; drained by the last worker of a run.
    BatchPlacer placer_;
};
