#include "resources/InterruptedRunRecovery.h"

#include "base/FileUtilities.h"
#include "base/SafePath.h"
#include "base/Trace.h"
#include "download/NewFileLog.h"
#include "platform/FileSystem.h"
#include "resources/ArrivalRecord.h"
#include "resources/ManifestFormat.h"
#include "resources/StagingFolder.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

InterruptedRunRecovery::InterruptedRunRecovery(std::mutex& lock,
                                               ResoureConfigMap& resources,
                                               RecordTexts& texts,
                                               std::string rootFolder,
                                               std::string gameFolder,
                                               std::string stagingFolder)
    : lock_(lock),
      resources_(resources),
      texts_(texts),
      rootFolder_(std::move(rootFolder)),
      gameFolder_(std::move(gameFolder)),
      stagingFolder_(std::move(stagingFolder)) {}

void InterruptedRunRecovery::Run() {
    const StagingFolder staging(stagingFolder_);
    std::string text;
    // Read only from a real staging folder: a link in its place is removed by the clean-up.
    const bool real =
        platform::KindOfEntry(stagingFolder_.substr(0, stagingFolder_.size() - 1)) == platform::EntryKind::Folder;
    bool recorded = real && ReadRawFile(stagingFolder_ + kArrivalsFileName, text, platform::Links::Refuse);
    std::set<std::string> named;
    RecordTexts placed;
    ResoureConfigList arrived;
    if (recorded) {
        arrived = ArrivalRecord::ReadPlaced(text, placed, [&](const std::string& stagedName) {
            named.insert(stagedName);
            return platform::KindOfEntry(stagingFolder_ + stagedName) != platform::EntryKind::Missing;
        });
    }
    if (real)
        RemoveUnplacedNewFiles(arrived);
    if (!recorded) {
        staging.Clean();
        return;
    }
    staging.Clean(named, true);
    {
        // In arrival order: a later line of a name is the later truth.
        std::lock_guard<std::mutex> guard(lock_);
        texts_.Adopt(std::move(placed));
        for (const ResoureConfigInfo& line : arrived) {
            auto [found, inserted] = resources_.try_emplace(line.name, line);
            if (!inserted)
                found->second.md5 = line.md5;
        }
    }
    TraceLine("上次更新中断,已记录到达的资源\t" + std::to_string(arrived.size()));
    if (!arrived.empty()) {
        ResoureConfigMap copy;
        {
            std::lock_guard<std::mutex> guard(lock_);
            copy = resources_;
        }
        // The renames the record tells of reach the disk before version.txt vouches for them.
        platform::SyncFileSystem(rootFolder_);
        // Folding the same lines again at the next start is harmless.
        if (!SaveManifest(rootFolder_ + kVersionFileName, copy))
            return;
    }
    staging.Clean();
}

void InterruptedRunRecovery::RemoveUnplacedNewFiles(const ResoureConfigList& arrived) const {
    std::string text;
    if (!ReadRawFile(stagingFolder_ + kNewFilesFileName, text, platform::Links::Refuse))
        return;
    std::set<std::string_view> placed;
    for (const ResoureConfigInfo& line : arrived)
        placed.insert(line.name);
    // Only files no record names: a name is noted before its file is made, and what it finds
    // standing there instead (an unrecorded file, which the run would have replaced) may go too.
    std::vector<std::string> unplaced;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (std::string& name : NewFileLog::ReadNames(text)) {
            if (placed.count(name) == 0 && resources_.count(name) == 0)
                unplaced.push_back(std::move(name));
        }
    }
    std::size_t removed = 0;
    for (const std::string& name : unplaced) {
        std::string path, folder;
        // Only a file, inside real folders: a link planted since is not followed.
        if (ResolveResourcePath(gameFolder_, name, path) && ParentFolder(path, folder) &&
            IsRealFolderChain(rootFolder_, folder) && platform::KindOfEntry(path) == platform::EntryKind::File &&
            platform::RemoveFile(path))
            ++removed;
    }
    if (removed > 0)
        TraceLine("上次更新中断,已删除未完成的新文件\t" + std::to_string(removed));
}
