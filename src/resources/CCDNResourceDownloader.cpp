#include "resources/CCDNResourceDownloader.h"

#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "base/Trace.h"
#include "download/CDNResourceDataProcessor.h"
#include "download/DownloadTextProcessor.h"
#include "download/DownloaderTaskDispatcher.h"
#include "download/FileCheckpoint.h"
#include "download/MirrorSet.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "resources/ManifestFormat.h"
#include "resources/StagingFolder.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr const char* kProcessorInsertFailed = "CDNResourceConfigDataProcessor插入失败\t";
// A config of a few million lines stays far below this; a body past it is refused as it arrives
// (the config then fails like a failed request) instead of growing without bound.
constexpr std::size_t kConfigBodyLimit = 256 * 1024 * 1024;
// A report per 1,024-byte write would wake the window (or tolm-update's loop) a quarter million
// times for 250 MB; twenty a second are plenty to follow a download.
constexpr std::chrono::milliseconds kProgressInterval(50);
// Checked game files wait, staged, while the placer syncs the batch before them: one sync of the
// file system then serves all that gathered, at most this many (or this many bytes of them;
// workers wait beyond). A kill loses at most these and the batch being placed (they are fetched
// again).
constexpr std::size_t kBatchFiles = 2048;
constexpr std::int64_t kBatchBytes = std::int64_t(128) << 20;
// Game files whose range is at least this long keep checkpoints while they are written, every
// kCheckpointInterval of the range: a killed run's next start fetches at most that much again.
// Smaller files are quicker to fetch again than to check.
constexpr std::uint32_t kCheckpointedLength = 8 * 1024 * 1024;
constexpr std::uint64_t kCheckpointInterval = 16 * 1024 * 1024;

}  // namespace

CCDNResourceDownloader::CCDNResourceDownloader()
    : placer_([this](BatchPlacer::Batch& files) { return PlaceBatch(files); }, kBatchFiles, kBatchBytes) {}

CCDNResourceDownloader& CCDNResourceDownloader::GetInstance() {
    // Never destroyed: worker threads may still call in while the process ends.
    static CCDNResourceDownloader* instance = new CCDNResourceDownloader();
    return *instance;
}

void CCDNResourceDownloader::Configure(const std::string& cdnBase,
                                       const std::string& configAddress,
                                       const std::string& gameFolder,
                                       const std::string& launcherFolder,
                                       const std::string& stagingFolder) {
    cdnBase_ = cdnBase;
    configAddress_ = configAddress;
    gameFolder_ = gameFolder;
    launcherFolder_ = launcherFolder;
    stagingFolder_ = stagingFolder;
    mirrors_.reset();
    mirrorConfigAddresses_ = {configAddress};
}

void CCDNResourceDownloader::SetMirrors(const std::vector<CdnMirror>& mirrors) {
    configRetries_ = 0;
    mirrorConfigAddresses_ = {configAddress_};
    mirrors_.reset();
    if (mirrors.empty())
        return;
    // A package address starts with the base; the config address, longer, is matched first.
    std::vector<std::vector<std::string>> prefixes = {{configAddress_, cdnBase_}};
    for (const CdnMirror& mirror : mirrors) {
        prefixes.push_back({mirror.configAddress, mirror.base});
        mirrorConfigAddresses_.push_back(mirror.configAddress);
    }
    mirrors_ = std::make_shared<MirrorSet>(std::move(prefixes));
}

void CCDNResourceDownloader::SetCallbacks(ConfigCallback config,
                                          RunFinishedCallback runFinished,
                                          FileDoneCallback fileDone,
                                          PlacingCallback placing,
                                          ProgressCallback progress) {
    std::lock_guard<std::recursive_mutex> guard(mapLock_);
    configCallback_ = std::move(config);
    runFinishedCallback_ = std::move(runFinished);
    fileDoneCallback_ = std::move(fileDone);
    placingCallback_ = std::move(placing);
    progressCallback_ = std::move(progress);
}

std::string CCDNResourceDownloader::BuildUrl(DownloadKind kind, const std::string& packageDir) const {
    if (kind == DownloadKindConfig)
        return configAddress_ + "?r=" + platform::FormatLocalTimeNow("%Y%m%d%H%M%S");
    if (kind == DownloadKindResource || kind == DownloadKindLauncher)
        return cdnBase_ + (packageDir.empty() ? std::string() : packageDir + "/") + kPackageFileName;
    return std::string();
}

bool CCDNResourceDownloader::RanOutOfSpace() const {
    return floor_ && floor_->Reached();
}

DownloaderTaskDispatcher* CCDNResourceDownloader::GetDispatcher() const {
    return dispatcher_.get();
}

int CCDNResourceDownloader::StartConfigDownload() {
    if (dispatcher_)
        dispatcher_->ClearPending();
    ResourceCompareResultInfo entry;
    entry.offset = -1;
    entry.length = 0;
    return StartDownload({entry}, DownloadKindConfig);
}

int CCDNResourceDownloader::StartDownload(ResourceCompareList list, DownloadKind kind) {
    queued_.exchange(0);
    finished_.exchange(0);
    failures_.exchange(0);
    {
        std::lock_guard<std::mutex> guard(byteLock_);
        downloaded_ = 0;
        total_ = 0;
        nextReport_ = std::chrono::steady_clock::time_point();
    }
    currentKind_.store(kind);
    if (!dispatcher_) {
        dispatcher_ = std::make_unique<DownloaderTaskDispatcher>(this, kDownloadThreads);
        dispatcher_->SetTimings(timings_);
    }
    if (kind == DownloadKindLauncher) {
        // A first install has no launcher folder yet; the journal must not fail for that.
        CreateFolderChain(launcherFolder_);
        journal_ = std::make_unique<LauncherJournal>(launcherFolder_ + kLauncherJournalFileName);
        journal_->Begin();
    }
    if (kind != DownloadKindConfig) {
        MakeFoldersAhead(list, kind);
        newFiles_.reset();
        if (kind == DownloadKindResource) {
            newFiles_ = std::make_shared<NewFileLog>();
            if (!newFiles_->Open(stagingFolder_ + kNewFilesFileName))
                newFiles_.reset();
        }
        // Reaching the floor stops the whole run at once: every further byte would only be
        // unpacked to be thrown away.
        floor_ = std::make_shared<FreeSpaceFloor>(stagingFolder_);
        floor_->SetReachedCallback([this] {
            if (dispatcher_)
                dispatcher_->Stop();
        });
    }
    // Parts earlier runs kept, by name, with the range bytes each holds.
    const std::map<std::string, std::uint64_t> kept =
        kind == DownloadKindResource ? KeepResumableParts(list) : std::map<std::string, std::uint64_t>();
    std::vector<DownloadTaskInfo> tasks;
    tasks.reserve(list.size());
    std::uint64_t total = 0;
    for (const ResourceCompareResultInfo& entry : list) {
        DownloadTaskInfo task;
        task.name = entry.name;
        task.kind = kind;
        task.packageDir = entry.packageDir;
        task.offset = entry.offset;
        task.length = static_cast<std::uint32_t>(entry.length);
        task.md5 = entry.cdnMd5;
        auto part = kept.find(task.name);
        task.resumesPart = part != kept.end();
        task.newFile = entry.compareType == CompareAdded;
        // What a kept part holds is not fetched, nor counted, again.
        total += task.length - (task.resumesPart ? part->second : 0);
        tasks.push_back(std::move(task));
    }
    // The list goes before the urls are copied into the tasks: at 200,000 files the two together
    // were this run's largest moment.
    list = ResourceCompareList();
    std::string url;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // Tasks of one package come together: its url is built once per run of them.
        if (i == 0 || tasks[i].packageDir != tasks[i - 1].packageDir)
            url = BuildUrl(kind, tasks[i].packageDir);
        tasks[i].url = url;
    }
    queued_ = static_cast<int>(tasks.size());
    {
        std::lock_guard<std::mutex> guard(byteLock_);
        total_ = static_cast<std::int64_t>(total);
    }
    dispatcher_->AddTasks(std::move(tasks), mirrors_);
    return 1;
}

void CCDNResourceDownloader::MakeFoldersAhead(const ResourceCompareList& list, DownloadKind kind) {
    // Once per folder for the whole run, instead of a look (and the process-wide folder lock)
    // before every file. Below the root every folder must be a real one: a planted link would
    // lead the writes elsewhere.
    MakeRealFolderChain(FolderAbove(stagingFolder_), stagingFolder_);
    if (kind != DownloadKindResource)
        return;
    std::set<std::string> folders;
    std::string path, folder, previous;
    for (const ResourceCompareResultInfo& entry : list) {
        // In name order a folder's files come together: one insertion for each.
        if (ResolveResourcePath(gameFolder_, entry.name, path) && ParentFolder(path, folder) && folder != previous) {
            folders.insert(folder);
            previous = folder;
        }
    }
    const std::string root = FolderAbove(gameFolder_);
    for (const std::string& made : folders)
        MakeRealFolderChain(root, made);
}

std::string CCDNResourceDownloader::ResumeFolder() const {
    return stagingFolder_ + kResumeFolderName + "/";
}

std::map<std::string, std::uint64_t> CCDNResourceDownloader::KeepResumableParts(const ResourceCompareList& list) {
    std::map<std::string, std::uint64_t> kept;
    const std::string folder = ResumeFolder();
    const StagingFolder staging(stagingFolder_);
    const std::vector<std::string> names = staging.PartFileNames();
    if (names.empty())
        return kept;
    std::map<std::string, const ResourceCompareResultInfo*> byKey;
    for (const ResourceCompareResultInfo& entry : list) {
        if (static_cast<std::uint32_t>(entry.length) >= kCheckpointedLength)
            byKey[FileCheckpoint::KeyOf(std::string(entry.name))] = &entry;
    }
    // A checkpoint counts when it names a file of this run with exactly its config line; its
    // part is checked when the file's processor goes on from it.
    std::set<std::string> keys;
    for (const std::string& name : names) {
        std::string key, text;
        FileCheckpoint checkpoint;
        auto entry = byKey.end();
        if (!FileCheckpoint::IsOwnFileName(name, key) || name != key + ".ckpt" ||
            (entry = byKey.find(key)) == byKey.end() || !ReadRawFile(folder + name, text, platform::Links::Refuse) ||
            !FileCheckpoint::Parse(text, checkpoint))
            continue;
        DownloadTaskInfo task;
        task.name = entry->second->name;
        task.md5 = entry->second->cdnMd5;
        task.packageDir = entry->second->packageDir;
        task.offset = entry->second->offset;
        task.length = static_cast<std::uint32_t>(entry->second->length);
        if (checkpoint.task == FileCheckpoint::TaskLine(task) && checkpoint.point.input < task.length) {
            keys.insert(key);
            kept[task.name] = checkpoint.point.input;
        }
    }
    // Everything else of ours there is of no use any more: another file, another config line, a
    // part without its checkpoint, a checkpoint left half-written.
    staging.PruneParts(keys);
    return kept;
}

bool CCDNResourceDownloader::InsertProcessor(std::unique_ptr<DownloadDataProcessor> processor) {
    const std::string& name = processor->task().name;
    std::lock_guard<std::recursive_mutex> guard(mapLock_);
    // try_emplace leaves a refused processor (and so `name`) alone.
    if (!processors_.try_emplace(name, std::move(processor)).second) {
        TraceLine(kProcessorInsertFailed + name);
        return false;
    }
    return true;
}

DownloadDataProcessor* CCDNResourceDownloader::GetProcessor(const DownloadTaskInfo& task) {
    if (task.kind == DownloadKindConfig) {
        auto processor = std::make_unique<DownloadTextProcessor>(task);
        processor->SetSizeLimit(kConfigBodyLimit);
        DownloadDataProcessor* raw = processor.get();
        return InsertProcessor(std::move(processor)) ? raw : nullptr;
    }
    if (task.kind != DownloadKindResource && task.kind != DownloadKindLauncher)
        return nullptr;
    auto processor = std::make_unique<CDNResourceDataProcessor>(task);
    processor->SetStagingFolder(stagingFolder_);
    processor->SetFreeSpaceFloor(floor_);
    processor->SetProgressCallback([this](std::int64_t growth) { OnBytesWritten(growth); });
    if (task.kind == DownloadKindResource) {
        processor->SetBaseDir(gameFolder_);
        processor->SetNewFileLog(newFiles_);
        if (task.offset >= 0 && task.length >= kCheckpointedLength) {
            processor->SetCheckpoints(ResumeFolder(), kCheckpointInterval);
            if (task.resumesPart)
                processor->ResumeFromCheckpoint();
        }
        processor->SetDeferredPlacement(true);
        // Placed in batches as the files arrive, not when the run has ended: a run killed at any
        // moment keeps what was placed.
        processor->SetPlacementCallback(
            [this](CDNResourceDataProcessor& file, CDNResourceDataProcessor::Placement step) {
                using Placement = CDNResourceDataProcessor::Placement;
                if (step == Placement::NotPlaced && placingCallback_)
                    placingCallback_({{file.task(), file.stagedPath(), false}}, false);
                else if (step == Placement::Placed && fileDoneCallback_)
                    fileDoneCallback_(file.task(), DownloadSucceeded);
                // Checked: it waits for its batch (OnTaskResult); Placing: written down with its batch.
            });
    }
    DownloadDataProcessor* raw = processor.get();
    return InsertProcessor(std::move(processor)) ? raw : nullptr;
}

std::size_t CCDNResourceDownloader::PlaceBatch(BatchPlacer::Batch& files) {
    std::vector<std::string> stagedPaths;
    std::vector<StagedFile> staged;
    stagedPaths.reserve(files.size());
    staged.reserve(files.size());
    for (const auto& file : files)
        stagedPaths.push_back(file->stagedPath());
    for (std::size_t i = 0; i < files.size(); ++i)
        staged.push_back({files[i]->task(), stagedPaths[i], files[i]->inPlace()});
    // The bytes are on the disk before a line vouches for them, and the lines before the renames.
    // Otherwise the files stay unplaced, their staged files go with their processors, and each
    // fails.
    if (!platform::SyncFileSystem(stagingFolder_, stagedPaths) ||
        (placingCallback_ && !placingCallback_(staged, true))) {
        TraceLine("暂存文件无法同步到磁盘\t" + std::to_string(files.size()));
        return files.size();
    }
    std::size_t failed = 0;
    for (const auto& file : files) {
        if (!file->Place())
            ++failed;
    }
    return failed;
}

void CCDNResourceDownloader::OnTaskResult(const DownloadTaskResultInfo& result) {
    std::unique_ptr<CDNResourceDataProcessor> waiting;
    {
        std::lock_guard<std::recursive_mutex> guard(mapLock_);
        auto found = processors_.find(result.name);
        if (found == processors_.end())
            return;
        if (result.kind == DownloadKindConfig)
            ConfigFinished(result, *found->second);
        else if (result.kind == DownloadKindResource || result.kind == DownloadKindLauncher)
            FileFinished(result, *found->second);
        // A checked file waiting for its batch outlives its result: the batch owns it now. Its
        // segment is over, so no worker touches it any more.
        if (result.kind == DownloadKindResource && static_cast<CDNResourceDataProcessor&>(*found->second).waiting())
            waiting.reset(static_cast<CDNResourceDataProcessor*>(found->second.release()));
        // The callbacks may have started a new run, but never one that reuses this name while its
        // processor is still here: map keys are unique per run and this one is removed now.
        processors_.erase(found);
    }
    // Outside the map lock: handing over a full batch may wait for the placer.
    if (waiting)
        placer_.Add(std::move(waiting));
}

void CCDNResourceDownloader::ConfigFinished(const DownloadTaskResultInfo& result, DownloadDataProcessor& processor) {
    CDNDownloadState state = DownloadFailed;
    RecordTexts texts;
    ResoureConfigList list;
    if (result.result == 200) {
        std::string body;
        const std::string& address = mirrorConfigAddresses_[std::min(result.mirror, mirrorConfigAddresses_.size() - 1)];
        // A config without a usable line, or with a line no range can fetch, fails like one that
        // could not be fetched: acting on it would delete installed files or fetch nonsense.
        // The processor made for a config is a text processor (GetProcessor).
        static_cast<DownloadTextProcessor&>(processor).TakeContent(body);
        if ((!configCheck_ || configCheck_(address, body)) && ParseConfigBody(std::move(body), texts, list) &&
            IsFetchableConfig(list)) {
            state = DownloadSucceeded;
        } else {
            list.clear();
            // That CDN answered with a config that cannot be used (an error page, a refused
            // signature): another one is asked, once per CDN, before the config fails.
            if (mirrors_ && configRetries_ + 1 < mirrors_->size()) {
                mirrors_->Leave(result.mirror);
                if (mirrors_->UsableCount() > 0) {
                    ++configRetries_;
                    TraceLine("cdn配置不可用,改用其他镜像\t" + address);
                    StartConfigDownload();
                    return;
                }
            }
        }
    }
    if (configCallback_)
        configCallback_(state, std::move(texts), std::move(list));
}

void CCDNResourceDownloader::FileFinished(const DownloadTaskResultInfo& result, DownloadDataProcessor& processor) {
    ++finished_;
    if (result.result != 200) {
        ++failures_;
        if (dispatcher_)
            dispatcher_->Stop();
        return;
    }
    auto& file = static_cast<CDNResourceDataProcessor&>(processor);
    if (file.waiting())
        return;  // its batch decides
    if (!file.arrived()) {
        // Its bytes did not match the tag: this file fails, the others of the run go on.
        ++failures_;
        return;
    }
    if (result.kind == DownloadKindLauncher) {
        // Streamed from the checked file into the journal: a launcher file is never held whole.
        if (!journal_ || !journal_->AppendFileRecord(result.name, file.stagedPath())) {
            // Without its journal record the file would be missing after the restart.
            ++failures_;
            if (dispatcher_)
                dispatcher_->Stop();
            return;
        }
        if (fileDoneCallback_)
            fileDoneCallback_(result, DownloadSucceeded);
    }
    // A game file was reported when it arrived.
}

void CCDNResourceDownloader::OnAllTasksFinished() {
    DownloadKind kind = currentKind_.load();
    if (kind == DownloadKindConfig)
        return;
    // Every worker has ended: the files still waiting are placed before the run's outcome counts.
    failures_ += static_cast<int>(placer_.Drain());
    bool succeeded = failures_.load() == 0 && finished_.load() == queued_.load();
    if (!succeeded && kind == DownloadKindLauncher && journal_)
        journal_->Delete();
    // Before the callback: a caller may end the process as soon as it hears the run ended. The
    // resource manager removes the staging folder of a resource run itself, with its record.
    if (kind == DownloadKindLauncher)
        StagingFolder(stagingFolder_).Clean({}, true);
    if (runFinishedCallback_)
        runFinishedCallback_(succeeded ? DownloadSucceeded : DownloadFailed, kind);
}

bool CCDNResourceDownloader::CompleteLauncherJournal(const std::string& manifestText) {
    if (!journal_)
        return false;
    if (journal_->Complete(manifestText))
        return true;
    journal_->Delete();
    return false;
}

void CCDNResourceDownloader::OnBytesWritten(std::int64_t growth) {
    std::int64_t downloaded, total;
    {
        std::lock_guard<std::mutex> guard(byteLock_);
        downloaded_ += growth;
        downloaded = downloaded_;
        total = total_;
        auto now = std::chrono::steady_clock::now();
        if (downloaded < total && now < nextReport_)
            return;
        nextReport_ = now + kProgressInterval;
    }
    if (progressCallback_)
        progressCallback_(downloaded, total);
}
