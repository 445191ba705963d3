#include "resources/InterruptedRunRecovery.h"

#include "base/FileUtilities.h"
#include "base/Trace.h"
#include "platform/FileSystem.h"
#include "resources/ArrivalRecord.h"
#include "resources/ManifestFormat.h"
#include "resources/StagingFolder.h"

#include <set>
#include <utility>

InterruptedRunRecovery::InterruptedRunRecovery(std::mutex& lock,
                                               ResoureConfigMap& resources,
                                               RecordTexts& texts,
                                               std::string rootFolder,
                                               std::string stagingFolder)
    : lock_(lock),
      resources_(resources),
      texts_(texts),
      rootFolder_(std::move(rootFolder)),
      stagingFolder_(std::move(stagingFolder)) {}

void InterruptedRunRecovery::Run() {
    const StagingFolder staging(stagingFolder_);
    std::string text;
    // Read only from a real staging folder: a link in its place is removed by the clean-up.
    bool recorded =
        platform::KindOfEntry(stagingFolder_.substr(0, stagingFolder_.size() - 1)) == platform::EntryKind::Folder &&
        ReadRawFile(stagingFolder_ + kArrivalsFileName, text, platform::Links::Refuse);
    if (!recorded) {
        staging.Clean();
        return;
    }
    std::set<std::string> named;
    RecordTexts placed;
    ResoureConfigList arrived = ArrivalRecord::ReadPlaced(text, placed, [&](const std::string& stagedName) {
        named.insert(stagedName);
        return platform::KindOfEntry(stagingFolder_ + stagedName) != platform::EntryKind::Missing;
    });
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
