#pragma once

#include "resources/CCDNResourceDownloader.h"
#include "resources/EarlyFileDigests.h"
#include "resources/InstalledFileCheck.h"
#include "resources/ResourceManagerProgressInfo.h"
#include "resources/ResoureConfigInfo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The check a repair run makes before its comparison: hashes every installed launcher and game
// file the CDN config lists with a 32-digit MD5 tag, takes the line of each file found damaged
// (missing, or another digest) out of the local maps as soon as the hashing threads find it and
// writes the manifests without it, and gives each intact file the config's line. The comparison
// that follows then fetches exactly the damaged files.
//
// One object per check, on the download worker that delivered the config. The manager's state it
// changes is taken under the manager's lock, and that lock is never held across a report or a
// manifest write.
class InstalledFileRepair {
public:
    // What the last check found and fixed: files hashed, found damaged, and of those the ones
    // that arrived again since.
    struct Counts {
        int checked = 0;
        int damaged = 0;
        int repaired = 0;
    };
    // (kind, name) of the files found damaged and not yet fetched again.
    using DamagedFiles = std::set<std::pair<DownloadKind, std::string>>;
    // The resource manager's state the check changes, each part only while holding `lock`.
    struct ManagerState {
        std::mutex& lock;
        ResoureConfigMap& resources;
        ResoureConfigMap& launchers;
        DamagedFiles& damaged;
        Counts& counts;
    };
    // Folders with their separator.
    struct Folders {
        std::string root;      // holds version.txt
        std::string game;      // game files' names resolve below it
        std::string launcher;  // launcher files' names resolve below it; holds launcher_manifest.txt
        std::string staging;   // holds the arrivals record
    };
    using Report = std::function<void(ResourceManagerProgressState, const ResourceManagerProgressInfoBase*)>;

    InstalledFileRepair(ManagerState state, Folders folders, Report report);

    // Checks the files `cdnList` names (its first record of a name counts), on one hashing thread
    // per core up to eight. Reports FileCheckBegin, FileCheckProgress about every 100 ms, and
    // FileCheckEnd with the final counts. False, without FileCheckEnd, when `stop` ended the check:
    // the files it found damaged so far have left the maps, the others keep their lines.
    // `early`, when given, hashes on until the files are chosen and is stopped then; a game file
    // it finished is not read again.
    bool Run(const ResoureConfigList& cdnList, const std::atomic<bool>& stop, EarlyFileDigests* early = nullptr);

private:
    struct CheckedFile {
        DownloadKind kind;
        const ResoureConfigInfo* record;  // in the caller's cdnList
    };

    std::vector<FileToCheck> SelectFiles(const ResoureConfigList& cdnList);
    // Stops `early` and gives each game file in `files` the digest it finished.
    void TakeEarlyDigests(EarlyFileDigests& early, std::vector<FileToCheck>& files) const;
    // Runs on the calling thread while the hashing threads work, and once after they ended.
    void OnTick(const FileCheckCounts& progress, const std::vector<std::size_t>& newlyDamaged);
    void ForgetDamaged(const std::vector<std::size_t>& newlyDamaged);
    // The first damaged file is written out at once, later ones at most once a second: a check cut
    // short never leaves a manifest vouching for a file found damaged more than a second before.
    void SaveForgottenIfDue();
    // Gives every intact file the config's line; returns how many files were found damaged.
    int AdoptIntact(const std::vector<FileVerdict>& verdicts);
    // Rewrites version.txt (and launcher_manifest.txt when `launcher`) from the maps; a map left
    // empty removes its file, since an old one would vouch for files found damaged.
    void SaveManifests(bool launcher);
    ResoureConfigMap& MapOf(DownloadKind kind);

    ManagerState state_;
    Folders folders_;
    Report report_;
    std::vector<CheckedFile> checked_;
    FileCheckCounts last_;
    bool resourcesPending_ = false;  // a line left that map since its manifest was last written
    bool launchersPending_ = false;
    bool launchersChanged_ = false;  // a line left the launcher map during this check
    std::chrono::steady_clock::time_point lastSave_;
};
