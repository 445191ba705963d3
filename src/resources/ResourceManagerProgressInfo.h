#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the resource manager reports to the update controller. The value travels with every
// report; the window message of the controller carries it as its first parameter.
enum ResourceManagerProgressState : int {
    LocalCheckBegin = 1,
    LocalCheckEnd = 2,
    LauncherManifestBegin = 3,
    LauncherManifestEnd = 4,
    CdnCheckBegin = 5,
    CdnCheckEnd = 6,
    DownloadSizeNotice = 7,  // RequestDownloadTotalSizeNoticeInfo
    CdnCheckFailed = 8,
    ResourceDownloadBegin = 9,
    ResourceDownloadFailed = 10,
    LauncherDownloadBegin = 11,
    LauncherDownloadFailed = 12,
    DownloadProgress = 15,  // ResourceManagerUpdateProgressInfo
    LauncherUpdateDone = 16,
    ResourceUpdateDone = 17,
    NoticeResultArrived = 18,  // posted by the update flow itself: LauncherNoticeUpgradeInfo
    // A repair run hashes the installed files before the comparison.
    FileCheckBegin = 19,
    FileCheckProgress = 20,  // FileCheckProgressInfo, about ten times a second
    FileCheckEnd = 21,       // FileCheckProgressInfo with the final counts
    // Posted by the update flow itself: the update-address request begins an attempt.
    NoticeAttemptBegin = 22,  // NoticeAttemptInfo
    // A file run stopped because the game root's file system reached the floor the download keeps
    // free, or was full: the disk question, with the room the files still to fetch need. Once the
    // player made room, the run goes on with those files (the ones that arrived stay).
    DownloadNoDiskSpace = 23,  // RequestDownloadTotalSizeNoticeInfo
};

// Info records: the reporter passes one for the duration of the call only; a receiver that keeps
// it takes a copy with Clone.
struct ResourceManagerProgressInfoBase {
    virtual ~ResourceManagerProgressInfoBase() = default;
    virtual std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const = 0;
};

struct ResourceManagerUpdateProgressInfo : ResourceManagerProgressInfoBase {
    ResourceManagerUpdateProgressInfo(std::int64_t done, std::int64_t total) : downloaded(done), totalBytes(total) {}
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<ResourceManagerUpdateProgressInfo>(*this);
    }
    std::int64_t downloaded;
    std::int64_t totalBytes;
};

struct FileCheckProgressInfo : ResourceManagerProgressInfoBase {
    FileCheckProgressInfo(std::int64_t hashed, std::int64_t total, int checked, int count, int damagedFiles)
        : bytesHashed(hashed), totalBytes(total), filesChecked(checked), fileCount(count), damaged(damagedFiles) {}
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<FileCheckProgressInfo>(*this);
    }
    std::int64_t bytesHashed;
    std::int64_t totalBytes;
    int filesChecked;
    int fileCount;
    int damaged;  // found so far: missing or with another digest; each is fetched again
};

struct RequestDownloadTotalSizeNoticeInfo : ResourceManagerProgressInfoBase {
    explicit RequestDownloadTotalSizeNoticeInfo(std::int64_t total, std::int64_t room = 0)
        : totalBytes(total), roomNeeded(room) {}
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<RequestDownloadTotalSizeNoticeInfo>(*this);
    }
    // The free space the disk check asks for: roomNeeded, or the total when none was given.
    std::uint64_t RoomNeeded() const { return static_cast<std::uint64_t>(roomNeeded > 0 ? roomNeeded : totalBytes); }
    std::int64_t totalBytes;  // launcher and game files together, as fetched (packed)
    // What the files take on the game root's file system once unpacked (their sizes where the
    // config names them, else their packed lengths), plus the reserve a download leaves free.
    std::int64_t roomNeeded;
};

struct NoticeAttemptInfo : ResourceManagerProgressInfoBase {
    NoticeAttemptInfo(int number, int most) : attempt(number), maxAttempts(most) {}
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<NoticeAttemptInfo>(*this);
    }
    int attempt;  // from 1
    int maxAttempts;
};

struct LauncherNoticeUpgradeInfo : ResourceManagerProgressInfoBase {
    LauncherNoticeUpgradeInfo(std::string address, int noticeResult, std::vector<std::string> otherCdns = {})
        : text(std::move(address)), result(noticeResult), mirrors(std::move(otherCdns)) {}
    std::unique_ptr<ResourceManagerProgressInfoBase> Clone() const override {
        return std::make_unique<LauncherNoticeUpgradeInfo>(*this);
    }
    std::string text;                  // the CDN address the update-address service returned
    int result;                        // RequestNoticeResult
    std::vector<std::string> mirrors;  // the config addresses of the other CDNs it named
};
