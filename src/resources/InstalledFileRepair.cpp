#include "resources/InstalledFileRepair.h"

#include "base/FileUtilities.h"
#include "base/Md5.h"
#include "base/SafePath.h"
#include "base/Trace.h"
#include "platform/FileSystem.h"
#include "resources/ManifestFormat.h"

#include <iterator>
#include <string_view>
#include <unordered_set>

namespace {

// False when the manifest could not be written or, for an empty map, removed.
bool SaveOrRemoveManifest(const std::string& path, const ResoureConfigMap& map) {
    if (!map.empty())
        return SaveManifest(path, map);
    DeleteFileIfExists(path);
    return !platform::FileExists(path);
}

}  // namespace

InstalledFileRepair::InstalledFileRepair(ManagerState state, Folders folders, Report report)
    : state_(state), folders_(std::move(folders)), report_(std::move(report)) {}

bool InstalledFileRepair::Run(const ResoureConfigList& cdnList,
                              const std::atomic<bool>& stop,
                              EarlyFileDigests* early) {
    std::vector<FileToCheck> files = SelectFiles(cdnList);
    if (early)
        TakeEarlyDigests(*early, files);
    TraceLine("开始校验游戏文件,数量" + std::to_string(files.size()));
    report_(FileCheckBegin, nullptr);

    lastSave_ = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::vector<FileVerdict> verdicts = CheckInstalledFiles(
        files, FileCheckThreads(), std::chrono::milliseconds(100),
        [this](const FileCheckCounts& progress, const std::vector<std::size_t>& newlyDamaged) {
            OnTick(progress, newlyDamaged);
        },
        &stop);
    int damaged = AdoptIntact(verdicts);
    // Lines the intact files got are written with the plan that follows; what left the maps since
    // the last write is written here, where an emptied map removes its file.
    if (resourcesPending_ || launchersChanged_)
        SaveManifests(launchersChanged_);
    TraceLine("校验游戏文件完成,数量" + std::to_string(checked_.size()) + ",损坏" + std::to_string(damaged));
    if (stop.load()) {
        TraceLine("校验游戏文件已停止");
        return false;
    }
    FileCheckProgressInfo info(last_.bytesHashed, last_.totalBytes, last_.filesChecked, last_.fileCount, damaged);
    report_(FileCheckEnd, &info);
    return true;
}

std::vector<FileToCheck> InstalledFileRepair::SelectFiles(const ResoureConfigList& cdnList) {
    std::vector<FileToCheck> files;
    // The first record of a name is the one compared. Views of cdnList's names, which outlive the
    // sets: no copy of every name, and no ordering that nothing here needs.
    std::unordered_set<std::string_view> seenLaunchers;
    std::unordered_set<std::string_view> seenResources;
    seenResources.reserve(cdnList.size());
    checked_.reserve(cdnList.size());
    files.reserve(cdnList.size());
    for (const ResoureConfigInfo& record : cdnList) {
        DownloadKind kind = IsLauncherCategory(record.category) ? DownloadKindLauncher : DownloadKindResource;
        auto& seen = kind == DownloadKindLauncher ? seenLaunchers : seenResources;
        if (!seen.emplace(record.name).second || !IsMd5Tag(record.md5))
            continue;
        std::string path;
        if (!ResolveResourcePath(kind == DownloadKindLauncher ? folders_.launcher : folders_.game, record.name, path))
            continue;
        checked_.push_back({kind, &record});
        files.push_back({std::move(path), std::string(record.md5), record.size});
    }
    return files;
}

void InstalledFileRepair::TakeEarlyDigests(EarlyFileDigests& early, std::vector<FileToCheck>& files) const {
    early.Stop();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (checked_[i].kind == DownloadKindResource)
            files[i].digest = early.DigestOf(checked_[i].record->name);
    }
}

void InstalledFileRepair::OnTick(const FileCheckCounts& progress, const std::vector<std::size_t>& newlyDamaged) {
    last_ = progress;
    ForgetDamaged(newlyDamaged);
    SaveForgottenIfDue();
    FileCheckProgressInfo info(progress.bytesHashed, progress.totalBytes, progress.filesChecked, progress.fileCount,
                               progress.damaged);
    report_(FileCheckProgress, &info);
}

void InstalledFileRepair::ForgetDamaged(const std::vector<std::size_t>& newlyDamaged) {
    std::lock_guard<std::mutex> guard(state_.lock);
    for (std::size_t index : newlyDamaged) {
        const CheckedFile& file = checked_[index];
        bool hadLine = MapOf(file.kind).erase(file.record->name) > 0;
        if (file.kind == DownloadKindLauncher) {
            launchersPending_ |= hadLine;
            launchersChanged_ |= hadLine;
        } else {
            resourcesPending_ |= hadLine;
        }
        state_.damaged.emplace(file.kind, file.record->name);
        TraceLine("游戏文件已损坏\t" + std::string(file.record->name));
    }
}

void InstalledFileRepair::SaveForgottenIfDue() {
    auto now = std::chrono::steady_clock::now();
    if ((!resourcesPending_ && !launchersPending_) || now - lastSave_ < std::chrono::seconds(1))
        return;
    SaveManifests(launchersPending_);
    resourcesPending_ = launchersPending_ = false;
    lastSave_ = now;
}

int InstalledFileRepair::AdoptIntact(const std::vector<FileVerdict>& verdicts) {
    int damaged = 0;
    std::lock_guard<std::mutex> guard(state_.lock);
    // A config in name order (as tolm-pack writes it) names the files in their map's order: the
    // line after the one taken last is tried before the map is searched.
    const ResoureConfigMap* lastMap = nullptr;
    ResoureConfigMap::iterator next;
    for (std::size_t i = 0; i < checked_.size(); ++i) {
        // A file the stopped check did not finish keeps whatever line it had.
        if (verdicts[i] != FileVerdict::Intact) {
            damaged += verdicts[i] == FileVerdict::Damaged ? 1 : 0;
            continue;
        }
        // What is on disk is what the config lists, whatever the manifest said.
        const ResoureConfigInfo& record = *checked_[i].record;
        ResoureConfigMap& map = MapOf(checked_[i].kind);
        auto existing =
            &map == lastMap && next != map.end() && next->first == record.name ? next : map.find(record.name);
        if (existing == map.end())
            existing = map.emplace(record.name, record).first;
        else
            existing->second.md5 = record.md5;
        lastMap = &map;
        next = std::next(existing);
    }
    state_.counts.checked = static_cast<int>(checked_.size());
    state_.counts.damaged = damaged;
    return damaged;
}

void InstalledFileRepair::SaveManifests(bool launcher) {
    ResoureConfigMap resources;
    ResoureConfigMap launchers;
    {
        std::lock_guard<std::mutex> guard(state_.lock);
        resources = state_.resources;
        if (launcher)
            launchers = state_.launchers;
    }
    // An arrivals record the start could not fold into version.txt is in the map already; once
    // version.txt holds the map, an old line of it must not bring back a file found damaged.
    if (SaveOrRemoveManifest(folders_.root + kVersionFileName, resources))
        platform::RemoveFile(folders_.staging + kArrivalsFileName);
    if (launcher)
        SaveOrRemoveManifest(folders_.launcher + kLauncherManifestFileName, launchers);
}

ResoureConfigMap& InstalledFileRepair::MapOf(DownloadKind kind) {
    return kind == DownloadKindLauncher ? state_.launchers : state_.resources;
}
