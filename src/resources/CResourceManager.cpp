/*
 * Drives one update check of the installed files and reports each step through a progress
 * callback. Init resets all per-check state and wires the CDN downloader's callbacks to this
 * object. It starts the config download, then reads version.txt and the launcher manifest while
 * that download runs, and raises manifestsRead_ last. OnConfigReceived waits for that flag on the
 * worker that delivered the config; it then checks the config's serial, optionally verifies
 * installed files, builds plan_ and either starts the runs or asks the disk-size question.
 * OnFileDone and OnFilesPlacing record arrivals under lock_, and OnRunFinished syncs the disk,
 * saves version.txt and closes the arrivals record.
 */
#include "resources/CResourceManager.h"

#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "base/Trace.h"
#include "download/DownloaderTaskDispatcher.h"
#include "download/FreeSpaceFloor.h"
#include "platform/DiskSpace.h"
#include "platform/FileSystem.h"
#include "resources/InstalledFileCheck.h"
#include "resources/InterruptedRunRecovery.h"
#include "resources/ManifestFormat.h"
#include "resources/ResourceHash.h"
#include "resources/StagingFolder.h"
#include "shell/GameProcessContract.h"

#include <algorithm>
#include <utility>

// The function-local static is initialised once even when several threads make the first call
// together, so every caller shares the one object.
CResourceManager& CResourceManager::GetInstance() {
    // Never destroyed: worker threads may still report while the process ends.
    static CResourceManager* instance = new CResourceManager();
    return *instance;
}

// Replaced under callbackLock_; Report works on its own copy, so swapping the callback while a
// report runs leaves the running one intact.
void CResourceManager::SetProgressCallback(ProgressCallback callback) {
    std::lock_guard<std::mutex> guard(callbackLock_);
    progressCallback_ = std::move(callback);
}

void CResourceManager::AddTrustedKey(const MinisignPublicKey& key) {
    trust_.AddKey(key);
}

void CResourceManager::SetCheckInstalledFiles(bool check) {
    checkInstalledFiles_ = check;
}

void CResourceManager::StopFileCheck() {
    stopFileCheck_.store(true);
}

CResourceManager::RepairCounts CResourceManager::GetRepairCounts() {
    std::lock_guard<std::mutex> guard(lock_);
    return repairCounts_;
}

// Copies the callback under callbackLock_ and calls it outside the lock, so a callback that sets a
// new callback or reports again cannot deadlock; `info` is null for states without details.
void CResourceManager::Report(ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) {
    ProgressCallback callback;
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        callback = progressCallback_;
    }
    if (callback)
        callback(state, info);
}

// Example: "a\\b\\c\\config.txt" becomes "a/b/c/config.txt", then "a/b/c", then "a/b", and the
// result is "a/b/". With one slash, "a/b" gives "a/"; with none, "x" gives "x/"; an empty address
// gives "/".
std::string CResourceManager::DeriveCdnBase(const std::string& configAddress) {
    std::string base = configAddress;
    for (char& c : base) {
        if (c == '\\')
            c = '/';
    }
    // Each pass cuts at the last slash left; a pass that finds none leaves the text as it is.
    for (int cut = 0; cut < 2; ++cut) {
        std::size_t slash = base.rfind('/');
        if (slash != std::string::npos)
            base.erase(slash);
    }
    return base + "/";
}

namespace {

// Turns backslashes into slashes so mirror addresses compare equal to cdnAddress_ whichever
// separator they were given with.
std::string WithSlashes(std::string address) {
    for (char& c : address) {
        if (c == '\\')
            c = '/';
    }
    return address;
}

}  // namespace

void CResourceManager::Init(const std::string& launcherFolder,
                            const std::string& rootFolder,
                            const std::string& cdnAddress,
                            const std::vector<std::string>& mirrorAddresses) {
    // Its names are views of the texts cleared here.
    earlyDigests_.Clear();
    {
        // The maps, plan and texts are reset together under one lock because the records in the
        // maps and the plan point into texts_.
        std::lock_guard<std::mutex> guard(lock_);
        localResourceMap_.clear();
        localLauncherMap_.clear();
        plan_ = ResourceUpdatePlan();
        texts_.Clear();
        repairCounts_ = RepairCounts();
        damagedFiles_.clear();
        configRefusal_.clear();
    }
    {
        std::lock_guard<std::mutex> guard(manifestsLock_);
        // Lowered so that a config arriving from this check waits until the manifests below have
        // been read again.
        manifestsRead_ = false;
    }
    stopFileCheck_.store(false);
    rootFolder_ = rootFolder;
    gameFolder_ = GameFolder(rootFolder);
    launcherFolder_ = launcherFolder;
    cdnAddress_ = WithSlashes(cdnAddress);
    cdnBase_ = DeriveCdnBase(cdnAddress_);
    std::vector<CCDNResourceDownloader::CdnMirror> mirrors;
    // Drops empty addresses, the primary address and repeats, keeping first appearance: {"",
    // primary, m1, m1} gives the single mirror m1.
    for (const std::string& address : mirrorAddresses) {
        std::string mirror = WithSlashes(address);
        bool known = mirror.empty() || mirror == cdnAddress_ ||
                     std::any_of(mirrors.begin(), mirrors.end(),
                                 [&](const CCDNResourceDownloader::CdnMirror& m) { return m.configAddress == mirror; });
        if (!known)
            mirrors.push_back({mirror, DeriveCdnBase(mirror)});
    }

    CCDNResourceDownloader& downloader = CCDNResourceDownloader::GetInstance();
    // Configured before the callbacks and the config download, so the first callback already sees
    // this check's folders.
    downloader.Configure(cdnBase_, cdnAddress_, gameFolder_, launcherFolder_, StagingPath());
    downloader.SetMirrors(mirrors);
    // The lambdas capture `this`; the singleton is never destroyed, so they stay valid for as long
    // as the workers run.
    downloader.SetCallbacks(
        [this](CDNDownloadState state, RecordTexts&& texts, ResoureConfigList&& list) {
            OnConfigReceived(state, std::move(texts), std::move(list));
        },
        [this](CDNDownloadState state, DownloadKind kind) { OnRunFinished(state, kind); },
        [this](const DownloadTaskInfo& task, CDNDownloadState state) { OnFileDone(task, state); },
        [this](const std::vector<CCDNResourceDownloader::StagedFile>& files, bool placing) {
            return OnFilesPlacing(files, placing);
        },
        [this](std::int64_t downloaded, std::int64_t total) { OnProgress(downloaded, total); });
    // A signature check is installed only when some key is trusted; otherwise nullptr removes any
    // check left from an earlier Init.
    if (trust_.Required())
        downloader.SetConfigCheck([this](const std::string& configAddress, const std::string& config) {
            return CheckConfigSignature(configAddress, config);
        });
    else
        downloader.SetConfigCheck(nullptr);
    // The config is on its way while the manifests are read: a download worker pauses before its
    // first take, and the manifests of many files take about as long to read. OnConfigReceived
    // waits for them, so every report keeps its order.
    downloader.StartConfigDownload();
    // The local manifest, together with its interrupted-run recovery, must be loaded before
    // StartEarlyDigests, which takes its names from localResourceMap_.
    LoadLocalResourceInfo();
    if (checkInstalledFiles_)
        StartEarlyDigests();
    LoadLauncherInfo();
    TraceLine("初始化cdn资源信息");
    Report(CdnCheckBegin);
    {
        std::lock_guard<std::mutex> guard(manifestsLock_);
        manifestsRead_ = true;
    }
    manifestsReadChanged_.notify_all();
}

// Collects the map's names under lock_; passing stopFileCheck_ lets StopFileCheck end these
// digests too.
void CResourceManager::StartEarlyDigests() {
    std::vector<std::string_view> names;
    {
        std::lock_guard<std::mutex> guard(lock_);
        names.reserve(localResourceMap_.size());
        for (const auto& entry : localResourceMap_)
            names.push_back(entry.first);
    }
    earlyDigests_.Start(std::move(names), gameFolder_, FileCheckThreads(), &stopFileCheck_);
}

// The file is read without lock_ held; the lock is taken only to adopt the texts and replace `map`
// whole, dropping what it held before.
void CResourceManager::LoadManifestInto(const std::string& path, ResoureConfigMap& map, const char* failurePrefix) {
    // Straight into a map, without a list of the records between: a manifest may hold millions.
    RecordTexts texts;
    ResoureConfigMap loaded;
    LoadManifest(path, texts,
                 [&](const ResoureConfigInfo& record) { InsertRecordFirstWins(loaded, record, failurePrefix); });
    std::lock_guard<std::mutex> guard(lock_);
    texts_.Adopt(std::move(texts));
    map = std::move(loaded);
}

// Recovery runs after version.txt is loaded, so records left by an interrupted earlier run apply
// on top of it, and the traced count includes them.
void CResourceManager::LoadLocalResourceInfo() {
    TraceLine("初始化本地资源信息");
    Report(LocalCheckBegin);
    LoadManifestInto(rootFolder_ + kVersionFileName, localResourceMap_, "LocalResourceInfo插入失败\t");
    InterruptedRunRecovery(lock_, localResourceMap_, texts_, rootFolder_, gameFolder_, StagingPath()).Run();
    TraceLine("初始化本地资源信息完成，配置数量" + std::to_string(localResourceMap_.size()));
    Report(LocalCheckEnd);
}

// rootFolder_ carries its separator, so the result is the root, the staging folder name and a
// trailing slash.
std::string CResourceManager::StagingPath() const {
    return rootFolder_ + kStagingFolderName + "/";
}

// The record is closed in every case; only a saved version.txt lets the staging folder be cleaned,
// otherwise its contents stay for the next start.
void CResourceManager::CloseArrivals(bool saved) {
    std::lock_guard<std::mutex> guard(lock_);
    arrivals_.Close();
    if (!saved)
        return;
    StagingFolder(StagingPath()).Clean();
}

void CResourceManager::LoadLauncherInfo() {
    TraceLine("初始化Launcher信息");
    Report(LauncherManifestBegin);
    LoadManifestInto(launcherFolder_ + kLauncherManifestFileName, localLauncherMap_, "LauncherInfo插入失败\t");
    TraceLine("初始化Launcher配置信息完成，配置数量" + std::to_string(localLauncherMap_.size()));
    Report(LauncherManifestEnd);
}

// Runs on the download worker; FetchAndCheck sets acceptedSerial_, and on refusal the reason is
// kept for GetConfigRefusal and false makes the downloader reject the config.
bool CResourceManager::CheckConfigSignature(const std::string& configAddress, const std::string& config) {
    std::string reason;
    if (!trust_.FetchAndCheck(configAddress, config, rootFolder_, CCDNResourceDownloader::GetInstance().timings(),
                              acceptedSerial_, reason)) {
        RefuseConfig(reason);
        return false;
    }
    return true;
}

void CResourceManager::RefuseConfig(const std::string& reason) {
    TraceLine("cdn config refused: " + reason);
    std::lock_guard<std::mutex> guard(lock_);
    configRefusal_ = reason;
}

std::string CResourceManager::GetConfigRefusal() {
    std::lock_guard<std::mutex> guard(lock_);
    return configRefusal_;
}

// Blocks until Init has read the manifests, then adopts the config's texts even on failure,
// because the records of cdnList point into them.
void CResourceManager::OnConfigReceived(CDNDownloadState state, RecordTexts&& texts, ResoureConfigList cdnList) {
    {
        std::unique_lock<std::mutex> guard(manifestsLock_);
        manifestsReadChanged_.wait(guard, [this] { return manifestsRead_; });
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        texts_.Adopt(std::move(texts));
    }
    // The serial is recorded only now that the signed config was accepted as a whole: one refused
    // for a line it cannot fetch must not lock the root out of the versions before it.
    std::string reason;
    // A serial that cannot be recorded turns a successful download into a failed check, with its
    // reason kept like a refused signature.
    if (state == DownloadSucceeded && trust_.Required() &&
        !ConfigTrust::RecordSerial(rootFolder_ + ConfigTrust::kSerialFileName, acceptedSerial_, reason)) {
        RefuseConfig(reason);
        state = DownloadFailed;
    }
    // A failed check clears the plan and stops the early digests, so no later Start call finds
    // work.
    if (state != DownloadSucceeded) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            plan_ = ResourceUpdatePlan();
        }
        earlyDigests_.Stop();
        TraceLine("校验cdn资源信息失败");
        Report(CdnCheckFailed);
        return;
    }
    Report(CdnCheckEnd);
    // A stopped check ends the run: the process is on its way out.
    if (checkInstalledFiles_ && !CheckInstalledFilesAgainst(cdnList))
        return;
    // Read under the same lock as the planning so the total and unpacked size describe one plan.
    std::uint64_t total, unpacked;
    {
        std::lock_guard<std::mutex> guard(lock_);
        PlanResourceUpdate(std::move(cdnList), localLauncherMap_, localResourceMap_, gameFolder_, plan_);
        total = plan_.downloadTotal;
        unpacked = UnpackedSize();
    }
    SaveLocalResourceInfo();
    // With nothing to download, the runs start directly on this worker: the launcher run, or the
    // resource run when no launcher file must be fetched.
    if (total == 0) {
        bool hasLauncherWork = false;
        StartLauncherUpdate(hasLauncherWork);
        if (!hasLauncherWork)
            StartResourceUpdate();
        return;
    }
    std::uint64_t available = 0;
    // The second figure is the unpacked size plus MeasureRoot's reserve: 3000 unpacked bytes and a
    // 500-byte reserve ask for 3500.
    RequestDownloadTotalSizeNoticeInfo info(static_cast<std::int64_t>(total),
                                            static_cast<std::int64_t>(unpacked + MeasureRoot(available)));
    Report(DownloadSizeNotice, &info);
}

// Always returns 1; hasLauncherWork is false when the plan's launcher list is empty, including on
// a second call, because the list was moved out.
int CResourceManager::StartLauncherUpdate(bool& hasLauncherWork) {
    TraceLine("开始比对CDN与本地Launcher");
    hasLauncherWork = false;
    ResourceCompareList fetch;
    {
        // Handed over: a check starts its launcher run once.
        std::lock_guard<std::mutex> guard(lock_);
        fetch = std::move(plan_.launcherFetchList);
    }
    if (fetch.empty()) {
        TraceLine("Launcher校验完毕,没有Launcher资源需要更新");
        return 1;
    }
    hasLauncherWork = true;
    Report(LauncherDownloadBegin);
    CCDNResourceDownloader::GetInstance().StartDownload(std::move(fetch), DownloadKindLauncher);
    return 1;
}

int CResourceManager::StartResourceUpdate() {
    TraceLine("开始比对CDN与本地资源");
    ResourceCompareList fetch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A record leaves the local map only when its path resolves and DeleteFileIfExists reports
        // success; otherwise version.txt keeps listing it.
        for (const ResourceCompareResultInfo& removed : plan_.resourceRemovalList) {
            std::string path;
            if (ResolveResourcePath(gameFolder_, removed.name, path) && DeleteFileIfExists(path))
                localResourceMap_.erase(removed.name);
        }
        // Handed over: a check starts its resource run once.
        fetch = std::move(plan_.resourceFetchList);
    }
    if (fetch.empty()) {
        TraceLine("资源校验完毕,没有资源需要更新");
        Report(ResourceUpdateDone);
        return 1;
    }
    // The staging folder is made and the arrivals record opened before the download starts, so
    // OnFilesPlacing always writes into an open record.
    Report(ResourceDownloadBegin);
    {
        std::lock_guard<std::mutex> guard(lock_);
        MakeRealFolderChain(rootFolder_, StagingPath());
        // A record version.txt could not take in yet (a full disk) is continued, not lost.
        arrivals_.Continue(StagingPath() + kArrivalsFileName);
    }
    CCDNResourceDownloader::GetInstance().StartDownload(std::move(fetch), DownloadKindResource);
    return 1;
}

// The dispatcher may be absent, and then nothing is waited for.
void CResourceManager::ContinueAfterDiskCheck() {
    if (DownloaderTaskDispatcher* dispatcher = CCDNResourceDownloader::GetInstance().GetDispatcher())
        dispatcher->WaitUntilIdle();
    bool hasLauncherWork = false;
    StartLauncherUpdate(hasLauncherWork);
    if (!hasLauncherWork)
        StartResourceUpdate();
}

// Runs on a worker for each finished file; failures and kinds other than resource and launcher
// leave the maps as they are.
void CResourceManager::OnFileDone(const DownloadTaskInfo& task, CDNDownloadState state) {
    if (state != DownloadSucceeded)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    const ResoureConfigList* source = nullptr;
    ResoureConfigMap* target = nullptr;
    if (task.kind == DownloadKindResource) {
        source = &plan_.cdnResourceRecords;
        target = &localResourceMap_;
    } else if (task.kind == DownloadKindLauncher) {
        source = &plan_.cdnLauncherRecords;
        target = &localLauncherMap_;
    } else {
        return;
    }
    // The record comes from the plan's CDN list of that kind; a name the plan does not hold
    // changes nothing.
    const ResoureConfigInfo* found = FindRecord(*source, task.name);
    if (!found)
        return;
    // A file counts as repaired only once: the first completion erases it from damagedFiles_, and
    // later ones find nothing to erase.
    if (!damagedFiles_.empty() && damagedFiles_.erase({static_cast<DownloadKind>(task.kind), task.name}) > 0)
        ++repairCounts_.repaired;
    // A file known locally keeps its record and takes the config's md5.
    auto [existing, inserted] = target->try_emplace(found->name, *found);
    if (!inserted)
        existing->second.md5 = found->md5;
}

// Only resource files are recorded. In-place files are noted by their CDN record; staged files are
// named relative to the staging folder, so with StagingPath() "G/S/" the path "G/S/a/b.pak" is
// recorded as "a/b.pak".
bool CResourceManager::OnFilesPlacing(const std::vector<CCDNResourceDownloader::StagedFile>& files, bool placing) {
    const std::string folder = StagingPath();
    std::lock_guard<std::mutex> guard(lock_);
    for (const CCDNResourceDownloader::StagedFile& file : files) {
        if (file.task.kind != DownloadKindResource)
            continue;
        if (file.inPlace) {
            if (const ResoureConfigInfo* found = FindRecord(plan_.cdnResourceRecords, file.task.name))
                arrivals_.MadeInPlace(*found);
            continue;
        }
        // A staged path outside the staging folder cannot be made relative, so it is skipped.
        if (file.stagedPath.compare(0, folder.size(), folder) != 0)
            continue;
        const std::string staged = file.stagedPath.substr(folder.size());
        if (!placing) {
            arrivals_.NotPlaced(staged);
            continue;
        }
        if (const ResoureConfigInfo* found = FindRecord(plan_.cdnResourceRecords, file.task.name))
            arrivals_.Placing(staged, *found);
    }
    // Whatever the loop recorded is written out in one commit, and its result is returned to the
    // downloader.
    return arrivals_.Commit();
}

void CResourceManager::OnRunFinished(CDNDownloadState state, DownloadKind kind) {
    if (kind == DownloadKindLauncher) {
        // The launcher map is copied under lock_ and serialized outside it, so workers are not
        // held while the text is built.
        if (state == DownloadSucceeded) {
            ResoureConfigMap launcherMap;
            {
                std::lock_guard<std::mutex> guard(lock_);
                launcherMap = localLauncherMap_;
            }
            if (!CCDNResourceDownloader::GetInstance().CompleteLauncherJournal(SerializeManifest(launcherMap))) {
                Report(LauncherDownloadFailed);
                return;
            }
            Report(LauncherUpdateDone);
        } else if (CCDNResourceDownloader::GetInstance().RanOutOfSpace()) {
            ReportNoDiskSpace();
        } else {
            Report(LauncherDownloadFailed);
        }
    } else if (kind == DownloadKindResource) {
        // The renames of the run's last files reach the disk before version.txt vouches for them.
        platform::SyncFileSystem(rootFolder_);
        CloseArrivals(SaveLocalResourceInfo());
        if (state != DownloadSucceeded && CCDNResourceDownloader::GetInstance().RanOutOfSpace())
            ReportNoDiskSpace();
        else
            Report(state == DownloadSucceeded ? ResourceUpdateDone : ResourceDownloadFailed);
    }
}

// Per entry, a positive size from the CDN record wins, otherwise the entry's length, and negatives
// count as 0: size 0 with length 500 adds 500, and size -1 with length -3 adds 0.
std::uint64_t CResourceManager::UnpackedSize() const {
    auto sum = [](const ResourceCompareList& fetch, const ResoureConfigList& cdn) {
        std::uint64_t bytes = 0;
        for (const ResourceCompareResultInfo& entry : fetch) {
            const ResoureConfigInfo* found = FindRecord(cdn, entry.name);
            std::int64_t size = found && found->size > 0 ? found->size : entry.length;
            bytes += static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
        }
        return bytes;
    };
    return sum(plan_.launcherFetchList, plan_.cdnLauncherRecords) +
           sum(plan_.resourceFetchList, plan_.cdnResourceRecords);
}

// Walks up from the root to the first folder that exists. When none exists or measuring fails,
// available stays 0 and the minimum reserve is returned; otherwise the reserve comes from the file
// system size that was measured.
std::uint64_t CResourceManager::MeasureRoot(std::uint64_t& available) const {
    // A first install's root may not exist yet: its nearest existing parent is on the same disk.
    std::string folder = rootFolder_;
    while (!folder.empty() && !platform::FolderExists(folder))
        folder = FolderAbove(folder);
    std::uint64_t size = 0;
    available = 0;
    if (folder.empty() || !platform::FileSystemSpace(folder, available, size))
        return FreeSpaceFloor::kMinimumReserve;
    return FreeSpaceFloor::ReserveFor(size);
}

void CResourceManager::ReportNoDiskSpace() {
    std::uint64_t total = 0, unpacked = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The files that arrived stay: the run goes on with the rest.
        auto& fetch = plan_.resourceFetchList;
        // Entries whose local record already carries the CDN md5 have arrived and leave the fetch
        // list, so the new question counts only the rest.
        fetch.erase(std::remove_if(fetch.begin(), fetch.end(),
                                   [this](const ResourceCompareResultInfo& entry) {
                                       auto local = localResourceMap_.find(entry.name);
                                       return local != localResourceMap_.end() && local->second.md5 == entry.cdnMd5;
                                   }),
                    fetch.end());
        for (const ResourceCompareList* list : {&plan_.launcherFetchList, &plan_.resourceFetchList}) {
            for (const ResourceCompareResultInfo& entry : *list)
                total += static_cast<std::uint32_t>(entry.length);
        }
        // The plan's total is rewritten, so a later size notice describes the remaining files.
        plan_.downloadTotal = total;
        unpacked = UnpackedSize();
    }
    std::uint64_t available = 0;
    std::uint64_t reserve = MeasureRoot(available);
    // The question always asks for more room than there is now: without a size in the config,
    // what a file unpacks to is known only as far as it got before the floor stopped it.
    std::uint64_t room = std::max(unpacked + reserve, available + FreeSpaceFloor::kMinimumReserve);
    TraceLine("磁盘空间不足,下载已停止\t" + std::to_string(available) + "\t" + std::to_string(room));
    RequestDownloadTotalSizeNoticeInfo info(static_cast<std::int64_t>(total), static_cast<std::int64_t>(room));
    Report(DownloadNoDiskSpace, &info);
}

// Forwards the downloader's byte counts unchanged as a progress report.
void CResourceManager::OnProgress(std::int64_t downloaded, std::int64_t total) {
    ResourceManagerUpdateProgressInfo info(downloaded, total);
    Report(DownloadProgress, &info);
}

bool CResourceManager::SaveLocalResourceInfo() {
    // One string instead of a copy of the map: tens of thousands of nodes with many resources.
    std::string text;
    std::string root;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Returns true without writing when there is no root or no record, so an empty map never
        // overwrites version.txt.
        if (rootFolder_.empty() || localResourceMap_.empty())
            return true;
        // A check that changed nothing (the common case) reads the file once and builds no text.
        if (ManifestFileHolds(rootFolder_ + kVersionFileName, localResourceMap_))
            return true;
        text = SerializeManifest(localResourceMap_);
        root = rootFolder_;
    }
    // The write happens after lock_ is released, so completions recorded by workers are not held
    // up by disk I/O.
    return SaveManifestText(root + kVersionFileName, text);
}

bool CResourceManager::CheckInstalledFilesAgainst(const ResoureConfigList& cdnList) {
    // The repair works on this object's lock, maps, damaged set and counters, and passes
    // earlyDigests_ so the hashes started in Init are put to use.
    InstalledFileRepair repair({lock_, localResourceMap_, localLauncherMap_, damagedFiles_, repairCounts_},
                               {rootFolder_, gameFolder_, launcherFolder_, StagingPath()},
                               [this](ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) {
                                   Report(state, info);
                               });
    return repair.Run(cdnList, stopFileCheck_, &earlyDigests_);
}

// The leading :: calls the free function of the same name; without it the call would resolve to
// this member and recurse.
std::string CResourceManager::ComputeResourceHash() {
    return ::ComputeResourceHash(rootFolder_);
}
