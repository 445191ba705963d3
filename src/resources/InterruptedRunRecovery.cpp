#include "resources/InterruptedRunRecovery.h"

#include "base/FileUtilities.h"
#include "base/Trace.h"
#include "platform/FileSystem.h"
#include "resources/ArrivalRecord.h"
#include "resources/ManifestFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// "<process id>-<counter>", as the file processors name what they stage.
bool IsStagedFileName(const std::string& name) {
    std::size_t dash = name.find('-');
    auto digits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

}  // namespace

InterruptedRunRecovery::InterruptedRunRecovery(std::mutex& lock,
                                               ResoureConfigMap& resources,
                                               std::string rootFolder,
                                               std::string stagingFolder)
    : lock_(lock),
      resources_(resources),
      rootFolder_(std::move(rootFolder)),
      stagingFolder_(std::move(stagingFolder)) {}

void InterruptedRunRecovery::Run() {
    // Until version.txt holds the record, the staged files still there are its evidence of what
    // never reached its target: they stay with it.
    if (FoldArrivals())
        RemoveLeftovers();
}

bool InterruptedRunRecovery::FoldArrivals() {
    std::string text;
    if (!ReadRawFile(stagingFolder_ + kArrivalsFileName, text))
        return true;
    ResoureConfigList arrived = ArrivalRecord::ReadPlaced(
        text, [&](const std::string& staged) { return platform::FileExists(stagingFolder_ + staged); });
    {
        // In arrival order: a later line of a name is the later truth.
        std::lock_guard<std::mutex> guard(lock_);
        for (const ResoureConfigInfo& line : arrived) {
            auto [found, inserted] = resources_.try_emplace(line.name, line);
            if (!inserted)
                found->second.md5 = line.md5;
        }
    }
    TraceLine("上次更新中断,已记录到达的资源\t" + std::to_string(arrived.size()));
    ResoureConfigMap copy;
    {
        std::lock_guard<std::mutex> guard(lock_);
        copy = resources_;
    }
    // The record stays until version.txt holds it: folding the same lines again is harmless.
    return arrived.empty() || SaveManifest(rootFolder_ + kVersionFileName, copy);
}

void InterruptedRunRecovery::RemoveLeftovers() {
    // A run cut short left its half-written files here, in a folder per worker; nothing else ever
    // looks at them. Inside those folders only staged names go, so a link planted there never
    // costs a file of another name.
    const std::string& folder = stagingFolder_;
    std::vector<std::pair<std::string, bool>> entries;
    if (platform::ListFolder(folder, entries)) {
        for (const auto& [name, isFolder] : entries) {
            if (!isFolder) {
                platform::RemoveFile(folder + name);
                continue;
            }
            std::vector<std::string> names;
            if (platform::ListFolderFiles(folder + name, names)) {
                for (const std::string& staged : names) {
                    if (IsStagedFileName(staged))
                        platform::RemoveFile(folder + name + "/" + staged);
                }
            }
        }
    }
    RemoveEmptyFolders(folder);
}
