/*
 * Integration tests for the CResourceManager singleton, run against a local TestHttpServer that
 * serves a CDN config and gzip packages built by Publish. Each test lays out a local install under
 * a temporary root, then Start registers the ProgressEventQueue callback and calls Init. Drive
 * then takes the reported states the way the window would, answering DownloadSizeNotice with
 * ContinueAfterDiskCheck, until an ending state arrives. The assertions check the order of states,
 * the requests the server saw, files below the root, version.txt and the launcher journal.
 * ReadWatch uses inotify to see which game files were opened or read, so hashing can be timed
 * against a config that the server holds back.
 */
#include "download/DownloaderTaskDispatcher.h"
#include "flow/ProgressEventQueue.h"
#include "resources/CCDNResourceDownloader.h"
#include "resources/CResourceManager.h"
#include "resources/LauncherJournal.h"

#include "support/CdnPublication.h"
#include "support/GzipData.h"
#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>

// Each test runs in its own process (CTest runs every case alone), so the two singletons start
// fresh in every test.

namespace {

using testsupport::CdnPublication;
using testsupport::Md5LowerHex;
using testsupport::PathExists;
using testsupport::Publish;
using testsupport::PublishedFile;
using testsupport::ReadFileBytes;
using testsupport::Route;
using testsupport::TestHttpServer;
using testsupport::WriteFileBytes;

// Progress is counted in compressed bytes, so expected totals are built from gzip lengths rather
// than content lengths.
std::size_t GzipLength(const std::string& content) {
    return testsupport::GzipBytes(content).size();
}

// The reports every check opens with (both local manifests read, the config asked for), then `then`.
std::vector<int> Opening(std::initializer_list<int> then) {
    std::vector<int> states = {LocalCheckBegin, LocalCheckEnd, LauncherManifestBegin, LauncherManifestEnd,
                               CdnCheckBegin};
    // The states passed in follow the fixed opening ones, in the order given.
    states.insert(states.end(), then);
    return states;
}

// Writes v as four bytes, least significant first, the form the journal uses for lengths. For
// example, 8 becomes 08 00 00 00.
std::string LittleEndian32(std::uint32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return out;
}

class CResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 1 ms poll and a 5 ms retry pause keep failure paths quick. A 10 s receive-idle limit
        // keeps the stalled responses in later tests from being taken as dead.
        DownloadTimings timings;
        timings.poll = std::chrono::milliseconds(1);
        timings.retryPause = std::chrono::milliseconds(5);
        timings.receiveIdle = std::chrono::milliseconds(10000);
        CCDNResourceDownloader::GetInstance().SetTimings(timings);
        // The tests append names directly to root_ ("version.txt", "game/a.dat"), so the folder's
        // path is expected to end with a separator.
        root_ = root.path();
    }

    // Detaches the queue from the singleton so that no later report reaches this fixture's queue
    // once it is gone.
    void TearDown() override { ProgressEventQueue::DetachFrom(CResourceManager::GetInstance()); }

    void PublishVersion(const std::vector<PublishedFile>& files) {
        // Config lines name the folder "v1", so the package is served from /cdn/v1/ next to the
        // config.
        CdnPublication publication = Publish(files, "v1");
        server.Serve("/cdn/v1/kx_game.kxpkg", Route(publication.package));
        server.Serve("/cdn/config/v1.txt", Route(publication.config));
    }

    void Start() {
        CResourceManager& manager = CResourceManager::GetInstance();
        manager.SetProgressCallback(events.Callback());
        // The same root is passed for both folders, so the launcher files and the game folder sit
        // side by side under it.
        manager.Init(root_, root_, server.Url("/cdn/config/v1.txt"));
    }

    // Handles the reports the way the window does until a state that ends the check;
    // `continueOnSize` false stops at DownloadSizeNotice, before the disk check would let the runs
    // start.
    std::vector<int> Drive(bool continueOnSize = true) {
        std::vector<int> states;
        ProgressEventQueue::Event event;
        // Each Pop waits up to 60 s. A timeout leaves the loop, adds a failure and returns what
        // was seen.
        while (events.Pop(event, std::chrono::seconds(60))) {
            // DownloadProgress is left out of the list because how many reports arrive depends on
            // timing; only its values are checked.
            if (event.state != DownloadProgress)
                states.push_back(event.state);
            if (event.state == DownloadSizeNotice) {
                auto* info = dynamic_cast<RequestDownloadTotalSizeNoticeInfo*>(event.info.get());
                // -1 marks a notice whose info is not of the expected type.
                noticedTotal = info ? info->totalBytes : -1;
                if (!continueOnSize)
                    return states;
                // Lets the paused run go on, as the window does after its disk-space check.
                CResourceManager::GetInstance().ContinueAfterDiskCheck();
            } else if (event.state == DownloadProgress) {
                auto* info = dynamic_cast<ResourceManagerUpdateProgressInfo*>(event.info.get());
                EXPECT_NE(info, nullptr);
                if (info) {
                    // The downloaded count must never exceed the total it reports.
                    EXPECT_LE(info->downloaded, info->totalBytes);
                    lastProgress = info->downloaded;
                }
            } else if (event.state == CdnCheckFailed || event.state == ResourceDownloadFailed ||
                       event.state == LauncherDownloadFailed || event.state == LauncherUpdateDone ||
                       event.state == ResourceUpdateDone) {
                return states;
            }
        }
        ADD_FAILURE() << "no ending state arrived";
        return states;
    }

    // Matches on the path without the query string, so the config's cache-busting stamp does not
    // split its count.
    std::size_t RequestsTo(const std::string& path) const {
        auto requests = server.Requests();
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; }));
    }

    testsupport::IsolatedHome home;
    testsupport::TempFolder root;
    std::string root_;
    TestHttpServer server;
    ProgressEventQueue events;
    std::int64_t noticedTotal = -1;
    std::int64_t lastProgress = 0;
};

TEST_F(CResourceManagerTest, NothingNewEndsWithoutSizeNotice) {
    // Every local manifest line matches the published digest, so the check ends without a size
    // notice or any package request.
    PublishVersion({{"a.dat", "alpha"}, {"Tolmqrvo", "#!/bin/sh\n", true}});
    WriteFileBytes(root_ + "version.txt", "a.dat=" + Md5LowerHex("alpha") + "\r\n");
    WriteFileBytes(root_ + "game/a.dat", "alpha");
    WriteFileBytes(root_ + "launcher_manifest.txt", "Tolmqrvo=" + Md5LowerHex("#!/bin/sh\n") + "\r\n");
    Start();
    EXPECT_EQ(Drive(), Opening({CdnCheckEnd, ResourceUpdateDone}));
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 0u);
    // The config is asked for with a cache-busting time stamp.
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].target.find("/cdn/config/v1.txt?r=20"), std::string::npos) << requests[0].target;
}

TEST_F(CResourceManagerTest, AConfigArrivingWhileVersionTxtIsReadIsComparedWithAllOfIt) {
    PublishVersion({{"a.dat", "alpha"}});
    WriteFileBytes(root_ + "game/a.dat", "alpha");
    // Long enough that the config, asked for before the read starts, arrives during it; the other
    // names have no file and are not on the CDN.
    std::string version = "a.dat=" + Md5LowerHex("alpha") + "\r\n";
    // Adds 50000 lines, "pad\100000.dat" to "pad\149999.dat", each with a digest of 1, which makes
    // version.txt long to read.
    for (int i = 0; i < 50000; ++i)
        version += "pad\\" + std::to_string(100000 + i) + ".dat=1\r\n";
    WriteFileBytes(root_ + "version.txt", version);
    CResourceManager& manager = CResourceManager::GetInstance();
    auto forward = events.Callback();
    // The wrapper blocks inside the LocalCheckBegin report until the server has seen the config
    // request, so the config is already on its way while the read goes on.
    manager.SetProgressCallback([&](ResourceManagerProgressState state, const ResourceManagerProgressInfoBase* info) {
        if (state == LocalCheckBegin) {
            EXPECT_TRUE(server.WaitForRequests(1));
        }
        forward(state, info);
    });
    manager.Init(root_, root_, server.Url("/cdn/config/v1.txt"));
    EXPECT_EQ(Drive(), Opening({CdnCheckEnd, ResourceUpdateDone}));
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 0u);
}

TEST_F(CResourceManagerTest, SizeNoticeCarriesTheTotalAndNothingIsFetchedBeforeTheGoAhead) {
    // Config fields are name=md5=folder=offset=length=kind. Here a.dat takes bytes 0 to 599 and
    // Tolmqrvo takes 600 to 999, so the notice must total 600 + 400 = 1000.
    server.Serve("/cdn/config/v1.txt", Route("a.dat=x=v1=0=600=game\r\nTolmqrvo=y=v1=600=400=Launcher\r\n"));
    Start();
    EXPECT_EQ(Drive(false), Opening({CdnCheckEnd, DownloadSizeNotice}));
    // The total comes from the config's lengths alone; nothing has been fetched yet.
    EXPECT_EQ(noticedTotal, 1000);
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 0u);
    // version.txt is not written for an empty local map.
    EXPECT_FALSE(PathExists(root_ + "version.txt"));
}

TEST_F(CResourceManagerTest, OutdatedLauncherFilesAreFetchedAloneIntoTheJournal) {
    const std::string launcher = "#!/bin/sh\necho launcher v2\n";
    const std::string library = "library v2";
    // The `true` flag marks the two launcher files; game.pak is published as an ordinary game
    // file.
    PublishVersion({{"Tolmqrvo", launcher, true}, {"lib\\ui.dat", library, true}, {"game.pak", "game v2"}});
    WriteFileBytes(root_ + "Tolmqrvo", "#!/bin/sh\necho launcher v1\n");
    // A digest of "old" matches nothing, so Tolmqrvo counts as outdated.
    WriteFileBytes(root_ + "launcher_manifest.txt", "Tolmqrvo=old\r\n");
    Start();
    std::vector<int> states = Drive();
    EXPECT_EQ(states, Opening({CdnCheckEnd, DownloadSizeNotice, LauncherDownloadBegin, LauncherUpdateDone}));
    // Both launcher files lie back to back in the package: one request fetched them. The game
    // file, although outdated, waits for the restarted launcher.
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 1u);
    EXPECT_FALSE(PathExists(root_ + "game/game.pak"));
    // The installed launcher stays as it is until the entrance program applies the journal.
    EXPECT_EQ(ReadFileBytes(root_ + "Tolmqrvo"), "#!/bin/sh\necho launcher v1\n");
    EXPECT_FALSE(PathExists(root_ + "lib"));
    EXPECT_FALSE(PathExists(root_ + "launcher_staging"));

    std::string manifest = "Tolmqrvo=" + Md5LowerHex(launcher) + "\r\nlib\\ui.dat=" + Md5LowerHex(library) + "\r\n";
    // The journal opens with a single byte of value 1. Each entry follows as a 4-byte name length,
    // the name, a 4-byte content length and the content; the last entry is the new
    // launcher_manifest.txt.
    std::string expected = std::string(1, '\1');
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"Tolmqrvo", launcher}, {"lib\\ui.dat", library}, {"launcher_manifest.txt", manifest}}) {
        // For example, "Tolmqrvo" gives 08 00 00 00 followed by its eight bytes.
        expected += LittleEndian32(static_cast<std::uint32_t>(name.size())) + name +
                    LittleEndian32(static_cast<std::uint32_t>(content.size())) + content;
    }
    EXPECT_EQ(ReadFileBytes(root_ + "launcher.tmp"), expected);
    // Progress ends at the sum of the two compressed streams, and game.pak's bytes are not part of
    // it.
    EXPECT_EQ(lastProgress, static_cast<std::int64_t>(GzipLength(launcher) + GzipLength(library)));
}

TEST_F(CResourceManagerTest, AFailedResourceRunKeepsWhatArrivedAndReportsResourceDownloadFailed) {
    // Five files in five packages, so each travels in a request of its own; the last fails. The
    // three workers take the packages in order, so the fifth is asked for only after one of the
    // first four has arrived.
    std::string config;
    for (int i = 1; i <= 5; ++i) {
        std::string content = "content of file " + std::to_string(i);
        std::string stream = testsupport::GzipBytes(content);
        std::string dir = "p" + std::to_string(i);
        config += "f" + std::to_string(i) + ".dat=" + Md5LowerHex(content) + "=" + dir +
                  "=0=" + std::to_string(stream.size()) + "=game\r\n";
        Route route(stream);
        // Only the fifth package answers 404; the other four are served whole.
        if (i == 5)
            route.status = 404;
        server.Serve("/cdn/" + dir + "/kx_game.kxpkg", route);
        WriteFileBytes(root_ + "game/f" + std::to_string(i) + ".dat", "old " + std::to_string(i));
    }
    server.Serve("/cdn/config/v1.txt", Route(config));
    // Every old digest mismatches, so all five are fetched and each old line stays until its file
    // arrives.
    WriteFileBytes(root_ + "version.txt", "f1.dat=old\r\nf2.dat=old\r\nf3.dat=old\r\nf4.dat=old\r\nf5.dat=old\r\n");
    Start();
    std::vector<int> states = Drive();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), ResourceDownloadFailed);
    std::string version = ReadFileBytes(root_ + "version.txt");
    // The failed file keeps its old line unchanged.
    EXPECT_NE(version.find("f5.dat=old\r\n"), std::string::npos) << version;
    bool keptOne = false;
    for (int i = 1; i <= 5; ++i) {
        std::string name = "f" + std::to_string(i) + ".dat";
        std::string content = "content of file " + std::to_string(i);
        bool arrived = ReadFileBytes(root_ + "game/" + name) == content;
        bool recorded = version.find(name + "=" + Md5LowerHex(content) + "\r\n") != std::string::npos;
        // Recorded exactly when its bytes arrived whole; the failed one never.
        EXPECT_EQ(arrived, recorded) << name << "\n" << version;
        if (i == 5) {
            EXPECT_FALSE(recorded);
        } else {
            keptOne = keptOne || recorded;
        }
    }
    EXPECT_TRUE(keptOne) << "a file that arrived before the failure is kept\n" << version;
}

TEST_F(CResourceManagerTest, AFailedLauncherRunDeletesTheJournal) {
    // A config holding only a launcher-kind file whose package answers 404.
    server.Serve("/cdn/config/v1.txt", Route("Tolmqrvo=new=v1=0=50=launcher\r\n"));
    Route missing;
    missing.status = 404;
    server.Serve("/cdn/v1/kx_game.kxpkg", missing);
    Start();
    std::vector<int> states = Drive();
    EXPECT_EQ(states, Opening({CdnCheckEnd, DownloadSizeNotice, LauncherDownloadBegin, LauncherDownloadFailed}));
    // The failed launcher run leaves no journal behind for the entrance program to apply.
    EXPECT_FALSE(PathExists(root_ + "launcher.tmp"));
}

TEST_F(CResourceManagerTest, AConfigThatCannotBeFetchedReportsCdnCheckFailed) {
    Route missing;
    missing.status = 404;
    // A 404 for the config ends the run right after CdnCheckBegin.
    server.Serve("/cdn/config/v1.txt", missing);
    Start();
    EXPECT_EQ(Drive(), Opening({CdnCheckFailed}));
}

TEST_F(CResourceManagerTest, NewInstallFetchesEverythingInOneMergedRequestAndRecordsIt) {
    std::vector<PublishedFile> files;
    // Twelve files of 3000 to 3011 random bytes, seeded by their index, plus an empty file with a
    // non-ASCII name. All lie in one package, so they are fetched in a single request.
    for (int i = 0; i < 12; ++i)
        files.push_back({"data\\file" + std::to_string(i) + ".bin", testsupport::RandomBytes(3000 + i, i)});
    files.push_back({"空.txt", ""});
    PublishVersion(files);
    Start();
    EXPECT_EQ(Drive(), Opening({CdnCheckEnd, DownloadSizeNotice, ResourceDownloadBegin, ResourceUpdateDone}));
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 1u);
    std::string version = ReadFileBytes(root_ + "version.txt");
    for (const PublishedFile& file : files) {
        std::string path = file.name;
        // Backslashes in config names become folders on disk.
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_EQ(ReadFileBytes(root_ + "game/" + path), file.content) << file.name;
        EXPECT_NE(version.find(file.name + "=" + Md5LowerHex(file.content) + "\r\n"), std::string::npos);
    }
    // Nothing staged is left, nor the arrivals record: version.txt holds the run.
    EXPECT_FALSE(PathExists(root_ + ".tolm-staging"));
}

TEST_F(CResourceManagerTest, RemovedResourcesAreDeletedAndMissingOnesFetchedAgain) {
    // keep.dat is current, back.dat must be fetched again, gone.dat is no longer published and
    // ghost.dat has neither a file nor a published entry.
    PublishVersion({{"keep.dat", "keep"}, {"back.dat", "back"}});
    WriteFileBytes(root_ + "game/keep.dat", "keep");
    WriteFileBytes(root_ + "game/gone.dat", "obsolete");
    // back.dat is listed as current but its file is missing; ghost.dat is listed without a file.
    WriteFileBytes(root_ + "version.txt", "back.dat=" + Md5LowerHex("back") +
                                              "\r\ngone.dat=1\r\nghost.dat=2\r\nkeep.dat=" + Md5LowerHex("keep") +
                                              "\r\n");
    Start();
    EXPECT_EQ(Drive(), Opening({CdnCheckEnd, DownloadSizeNotice, ResourceDownloadBegin, ResourceUpdateDone}));
    // The unpublished file that existed is deleted and its line dropped.
    EXPECT_FALSE(PathExists(root_ + "game/gone.dat"));
    EXPECT_EQ(ReadFileBytes(root_ + "game/back.dat"), "back");
    // A removed resource whose file was already missing stays listed (emptied, so it reads
    // back as nothing).
    EXPECT_EQ(ReadFileBytes(root_ + "version.txt"),
              "back.dat=" + Md5LowerHex("back") + "\r\nghost.dat=\r\nkeep.dat=" + Md5LowerHex("keep") + "\r\n");
}

TEST_F(CResourceManagerTest, AStoppedFileCheckEndsItsThreadsAndTheRunWithoutFetching) {
    PublishVersion({{"a.dat", "alpha"}, {"b.dat", "bravo"}, {"z.dat", "zulu"}});
    WriteFileBytes(root_ + "version.txt", "a.dat=" + Md5LowerHex("alpha") + "\r\nb.dat=" + Md5LowerHex("bravo") +
                                              "\r\nz.dat=" + Md5LowerHex("zulu") + "\r\n");
    WriteFileBytes(root_ + "game/a.dat", "alpha");
    WriteFileBytes(root_ + "game/b.dat", "bravX");
    // Hashed last and sparse: reading its 8 GiB would take many seconds.
    WriteFileBytes(root_ + "game/z.dat", "");
    // resize_file extends the empty file with a hole, so the 8 GiB takes no disk space but still
    // has to be read to be hashed.
    std::filesystem::resize_file(root_ + "game/z.dat", std::uintmax_t{8} << 30);
    CResourceManager& manager = CResourceManager::GetInstance();
    manager.SetCheckInstalledFiles(true);
    Start();
    ProgressEventQueue::Event event;
    bool hashing = false;
    while (!hashing && events.Pop(event, std::chrono::seconds(60))) {
        auto* info = dynamic_cast<FileCheckProgressInfo*>(event.info.get());
        // damaged == 1 means b.dat has already been found, and more than 10 bytes hashed means the
        // check has moved past the small files.
        hashing = event.state == FileCheckProgress && info && info->damaged == 1 && info->bytesHashed > 10;
    }
    ASSERT_TRUE(hashing) << "the check never reached the large file";
    manager.StopFileCheck();
    // The check runs on the worker that delivered the config; that worker ends with it.
    CCDNResourceDownloader::GetInstance().GetDispatcher()->WaitUntilIdle();
    std::vector<int> after;
    std::int64_t lastHashed = 0;
    // A zero timeout drains only what has already been queued.
    while (events.Pop(event, std::chrono::milliseconds(0))) {
        after.push_back(event.state);
        if (auto* info = dynamic_cast<FileCheckProgressInfo*>(event.info.get()))
            lastHashed = info->bytesHashed;
    }
    for (int state : after)
        EXPECT_EQ(state, FileCheckProgress) << "a stopped check reports nothing more than its progress";
    // Under 2 GiB hashed shows that the stop took effect well before the end of the 8 GiB file.
    EXPECT_LT(lastHashed, std::int64_t{2} << 30);
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 0u);
    // The damaged file has left version.txt; the one the check did not finish keeps its line.
    EXPECT_EQ(ReadFileBytes(root_ + "version.txt"),
              "a.dat=" + Md5LowerHex("alpha") + "\r\nz.dat=" + Md5LowerHex("zulu") + "\r\n");
}

// The names of the files in `folder` the events of `mask` happened to (by default: closed after
// reading), as they happen.
class ReadWatch {
public:
    // If inotify_init1 fails, fd_ stays negative and no watch is added. poll ignores a negative
    // descriptor, so WaitFor then times out and returns false.
    explicit ReadWatch(const std::string& folder, std::uint32_t mask = IN_CLOSE_NOWRITE)
        : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0)
            inotify_add_watch(fd_, folder.c_str(), mask);
    }
    ~ReadWatch() {
        if (fd_ >= 0)
            close(fd_);
    }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // Waits until `count` reads were seen in all, or `limit` passed without one; false then.
    bool WaitFor(std::size_t count, std::chrono::milliseconds limit) {
        Take();
        while (Total() < count) {
            pollfd ready{fd_, POLLIN, 0};
            // The limit applies to each wait, so every batch of events starts the wait again.
            if (poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
                return false;
            Take();
        }
        return true;
    }
    // The reads seen since the last call.
    std::map<std::string, int> Since() {
        Take();
        // Returns the counts gathered so far and leaves the map empty for the next call.
        return std::exchange(reads_, {});
    }

private:
    void Take() {
        alignas(inotify_event) std::array<char, 4096> buffer;
        // The descriptor is non-blocking, so read returns -1 once the queue is drained, and that
        // ends the loop.
        for (ssize_t n; (n = read(fd_, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // Events about the watched folder itself carry no name (len 0) and are not
                // counted.
                if (event->len > 0)
                    ++reads_[event->name];
                // Each record is the fixed header followed by len bytes of padded name, so the
                // next record starts right after them.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    std::size_t Total() const {
        std::size_t total = 0;
        for (const auto& [name, count] : reads_)
            total += static_cast<std::size_t>(count);
        return total;
    }

    int fd_;
    std::map<std::string, int> reads_;
};

TEST_F(CResourceManagerTest, TheCheckUsesWhatWasHashedWhileTheConfigWasOnItsWay) {
    CdnPublication publication = Publish({{"a.dat", "alpha"}, {"b.dat", "bravo"}, {"c.dat", "charlie"}}, "v1");
    server.Serve("/cdn/v1/kx_game.kxpkg", Route(publication.package));
    Route config(publication.config);
    config.stallAfter = 0;  // held until the files were read
    server.Serve("/cdn/config/v1.txt", config);
    WriteFileBytes(root_ + "version.txt", "a.dat=" + Md5LowerHex("alpha") + "\r\nb.dat=" + Md5LowerHex("bravo") +
                                              "\r\nc.dat=" + Md5LowerHex("charlie") + "\r\n");
    WriteFileBytes(root_ + "game/a.dat", "alpha");
    WriteFileBytes(root_ + "game/b.dat", "bravX");
    WriteFileBytes(root_ + "game/c.dat", "charlie");
    // Watches closes after read-only access, that is, each time a file was read without being
    // written.
    ReadWatch reads(root_ + "game");
    CResourceManager::GetInstance().SetCheckInstalledFiles(true);
    Start();
    ASSERT_TRUE(reads.WaitFor(3, std::chrono::seconds(30))) << "the files were not hashed before the config came";
    // Each file was read exactly once, all before the config was released.
    EXPECT_EQ(reads.Since(), (std::map<std::string, int>{{"a.dat", 1}, {"b.dat", 1}, {"c.dat", 1}}));
    server.ReleaseStalls();
    std::vector<int> states = Drive();
    EXPECT_EQ(states.back(), ResourceUpdateDone);
    // None was read twice; the damaged file was found by its early digest and fetched again.
    EXPECT_EQ(reads.Since(), (std::map<std::string, int>{}));
    EXPECT_EQ(ReadFileBytes(root_ + "game/b.dat"), "bravo");
    // Only b.dat is fetched, in one request.
    EXPECT_EQ(RequestsTo("/cdn/v1/kx_game.kxpkg"), 1u);
}

TEST_F(CResourceManagerTest, AConfigThatFailsStopsTheHashingThatBeganWhileItWasOnItsWay) {
    // A body that is not a config at all, so parsing it fails once the server releases it.
    Route garbage("<html>maintenance</html>");
    garbage.stallAfter = 0;  // held until the large file is being read
    server.Serve("/cdn/config/v1.txt", garbage);
    WriteFileBytes(root_ + "version.txt", "huge.dat=" + Md5LowerHex("huge") + "\r\n");
    // Sparse: reading its 64 GiB would take far longer than the wait below.
    WriteFileBytes(root_ + "game/huge.dat", "");
    // 64 GiB with a hole: its hash cannot finish within the waits here.
    std::filesystem::resize_file(root_ + "game/huge.dat", std::uintmax_t{64} << 30);
    // Two watches: the open shows the hashing has started, and the close-after-read shows it has
    // been stopped.
    ReadWatch opened(root_ + "game", IN_OPEN);
    ReadWatch closed(root_ + "game");
    CResourceManager::GetInstance().SetCheckInstalledFiles(true);
    Start();
    ASSERT_TRUE(opened.WaitFor(1, std::chrono::seconds(30))) << "the large file was never opened";
    server.ReleaseStalls();
    std::vector<int> states = Drive();
    EXPECT_EQ(states.back(), CdnCheckFailed);
    // Nothing is left reading the game's files once the run has failed.
    EXPECT_TRUE(closed.WaitFor(1, std::chrono::seconds(10))) << "the large file is still being hashed";
}

struct BadConfigCase {
    const char* label;
    std::string config;  // %P is replaced with the package's length
    ResourceManagerProgressState endState;
};

TEST_F(CResourceManagerTest, HostileConfigsNeverWriteOutsideTheRootOrRecordBrokenFiles) {
    std::string good = "good bytes";
    std::string stream = testsupport::GzipBytes(good);
    // Every case below refers to the same single stream at offset 0 of the package.
    std::string length = std::to_string(stream.size());
    std::string md5 = Md5LowerHex(good);
    const BadConfigCase cases[] = {
        {"unsafe names",
         "..\\escape.dat=" + md5 + "=v1=0=" + length + "=game\r\n/etc/x=" + md5 + "=v1=0=" + length +
             "=game\r\nC:\\x=" + md5 + "=v1=0=" + length + "=game\r\nok.dat=" + md5 + "=v1=0=" + length + "=game\r\n",
         ResourceUpdateDone},
        {"repeated name keeps the first", "ok.dat=" + md5 + "=v1=0=" + length + "=game\r\nok.dat=zz=v1=0=3=game\r\n",
         ResourceUpdateDone},
        {"non-numeric offset reads as 0", "ok.dat=" + md5 + "=v1=abc=" + length + "=game\r\n", ResourceUpdateDone},
        {"past the end of the package", "ok.dat=" + md5 + "=v1=100000=" + length + "=game\r\n", ResourceDownloadFailed},
        {"truncated gzip stream", "ok.dat=" + md5 + "=v1=0=" + std::to_string(stream.size() - 6) + "=game\r\n",
         ResourceDownloadFailed},
    };
    for (const BadConfigCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The root is wiped and remade for each case, while the singletons carry over from one
        // case to the next.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        server.Serve("/cdn/v1/kx_game.kxpkg", Route(stream));
        server.Serve("/cdn/config/v1.txt", Route(c.config));
        Start();
        std::vector<int> states = Drive();
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), c.endState);
        // Nothing but the manifest and the game folder below the root, nothing beside it.
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            EXPECT_TRUE(entry.path().filename() == "game" || entry.path().filename() == "version.txt") << entry.path();
        std::string version = PathExists(root_ + "version.txt") ? ReadFileBytes(root_ + "version.txt") : "";
        bool arrived = ReadFileBytes(root_ + "game/ok.dat") == good;
        EXPECT_EQ(version.find("ok.dat=" + md5) != std::string::npos, arrived) << version;
        // ok.dat arrives exactly in the cases expected to succeed, and version.txt records it
        // exactly then.
        EXPECT_EQ(arrived, c.endState == ResourceUpdateDone);
    }
}

TEST_F(CResourceManagerTest, ARangeAnsweredWithTheWholePackageIsRefused) {
    std::vector<PublishedFile> files = {{"a.dat", "first file"}, {"b.dat", "second file"}};
    CdnPublication publication = Publish(files, "v1");
    Route whole(publication.package);
    // The server ignores Range headers and sends the whole package every time.
    whole.honourRange = false;
    server.Serve("/cdn/v1/kx_game.kxpkg", whole);
    // Only b.dat is outdated, so the range asked for does not start at 0.
    server.Serve("/cdn/config/v1.txt", Route(publication.config));
    WriteFileBytes(root_ + "game/a.dat", "first file");
    WriteFileBytes(root_ + "version.txt", "a.dat=" + Md5LowerHex("first file") + "\r\n");
    Start();
    std::vector<int> states = Drive();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), ResourceDownloadFailed);
    EXPECT_FALSE(PathExists(root_ + "game/b.dat"));
    // The failure leaves version.txt as it was and writes no b.dat.
    EXPECT_EQ(ReadFileBytes(root_ + "version.txt"), "a.dat=" + Md5LowerHex("first file") + "\r\n");
}

TEST_F(CResourceManagerTest, ResourceHashIsEmptyBeforeAnyCheck) {
    // Before any Init or check has run, the hash is the empty string.
    EXPECT_EQ(CResourceManager::GetInstance().ComputeResourceHash(), "");
}

TEST(CResourceManagerStaticTest, CdnBaseRule) {
    EXPECT_EQ(CResourceManager::DeriveCdnBase("http://h/x/y/file.txt"), "http://h/x/");
    EXPECT_EQ(CResourceManager::DeriveCdnBase("http://h\\x\\y\\file.txt"), "http://h/x/");
    EXPECT_EQ(CResourceManager::DeriveCdnBase("nofolder"), "nofolder/");
}

}  // namespace
