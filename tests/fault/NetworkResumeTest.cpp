// Downloads on networks that cut, crawl and fail: a cut transfer goes on from its first missing
// byte, a CDN that refuses or crawls hands its work to the others the update-address service
// named, and a rate limit holds over the whole run. nginx serves the CDNs; a cutting proxy of
// the tests' own stands in front of it wherever nginx cannot misbehave.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "PublishedVersion.h"
#include "UpdaterCommands.h"

#include "download/FileCheckpoint.h"
#include "platform/FileSystem.h"
#include "support/CuttingProxy.h"
#include "support/GzipData.h"
#include "support/NginxServer.h"
#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace faults;
using testsupport::CuttingProxy;
using testsupport::RandomBytes;

constexpr std::size_t kMiB = 1024 * 1024;

// One version published for nginx below a scratch folder, with the update below `root`.
class NetworkFixture : public ::testing::Test {
protected:
    // Publishes `version` (beside what was published before) and starts nginx on it; false when it
    // did not start.
    bool Serve(const PublishedVersion& version) {
        if (port_.port() == 0)
            return false;
        nginx_.reset();
        version.WriteCdnFolder(cdn, port_.port());
        nginx_ = std::make_unique<testsupport::NginxServer>(cdn, version.label(), port_.port());
        return nginx_->running();
    }
    int nginxPort() const { return port_.port(); }
    std::string ConfigUrl(int port, const PublishedVersion& version) const {
        return "http://127.0.0.1:" + std::to_string(port) + version.ConfigPath();
    }
    static double Seconds(std::chrono::steady_clock::duration elapsed) {
        return std::chrono::duration<double>(elapsed).count();
    }

    testsupport::IsolatedHome home;
    testsupport::TempFolder work;
    const std::string root = work.path() + "root/";
    const std::string cdn = work.path() + "cdn/";

private:
    testsupport::ReservedPort port_;
    std::unique_ptr<testsupport::NginxServer> nginx_;
};

// A 40 MiB member in a package of its own, and a small file beside it.
PublishedVersion OceanVersion() {
    return PublishedVersion("r1", {
                                      {"maps\\ocean.map", RandomBytes(40 * kMiB, 1), "big"},
                                      {"readme.txt", "Welcome aboard.\n", "small"},
                                  });
}

TEST_F(NetworkFixture, ATransferCutAt60PercentOfA40MiBMemberGoesOnFromTheCut) {
    const PublishedVersion version = OceanVersion();
    ASSERT_TRUE(Serve(version));
    CuttingProxy proxy(nginxPort());
    const auto length = static_cast<std::int64_t>(version.LengthOf("maps\\ocean.map"));
    CuttingProxy::Behaviour cut;
    cut.path = "/big/";
    cut.cutAfter = length * 6 / 10;
    proxy.SetBehaviour(cut);

    ChildOutcome outcome = RunToEnd(UpdateCommand(root, ConfigUrl(proxy.port(), version)));
    ASSERT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
    ExpectInstalled(root, version);

    std::vector<std::string> ranges;
    for (const CuttingProxy::Request& request : proxy.Requests()) {
        if (request.target.find("/big/") != std::string::npos)
            ranges.push_back(request.range);
    }
    const std::string last = std::to_string(length - 1);
    EXPECT_EQ(ranges,
              (std::vector<std::string>{"bytes=0-" + last, "bytes=" + std::to_string(cut.cutAfter) + "-" + last}));
    // Nothing the cut connection had brought was asked for again.
    EXPECT_EQ(proxy.BodyBytesRelayed("/big/"), static_cast<std::uint64_t>(length));
}

// The version's large member, killed halfway, and the fetching that follows.
class KilledLargeFileTest : public NetworkFixture {
protected:
    // Runs the update until half of the member has gone through the proxy and a checkpoint of it
    // is on disk, then kills it.
    void KillHalfway(const PublishedVersion& version) {
        CuttingProxy::Behaviour hold;
        hold.path = "/big/";
        hold.holdAfter = static_cast<std::int64_t>(version.LengthOf("maps\\ocean.map") / 2);
        proxy.SetBehaviour(hold);
        FaultChild child;
        ASSERT_TRUE(child.Start(UpdateCommand(root, ConfigUrl(proxy.port(), version))));
        ASSERT_TRUE(proxy.WaitForHold(60000));
        // Every byte before the hold is taken in; the last checkpoint is at least 16 MiB in.
        ASSERT_TRUE(WaitUntil([this] { return CheckpointedInput() >= 16 * kMiB; }, std::chrono::seconds(60)));
        child.Kill();
        EXPECT_EQ(child.Wait().signal, SIGKILL);
        proxy.SetBehaviour({});
        proxy.Release();
    }

    // The range bytes the member's checkpoint vouches for; 0 without one.
    std::uint64_t CheckpointedInput() const {
        std::string text;
        FileCheckpoint checkpoint;
        for (const auto& entry : std::filesystem::directory_iterator(resume, ignored_)) {
            if (entry.path().extension() == ".ckpt" && platform::ReadWholeFile(entry.path().string(), text) &&
                FileCheckpoint::Parse(text, checkpoint))
                return checkpoint.point.input;
        }
        return 0;
    }

    // Runs the update to its end; the member's bytes it fetched, and the start of its last range.
    std::uint64_t UpdateAgain(const PublishedVersion& version, std::string& lastRange) {
        const std::uint64_t before = proxy.BodyBytesRelayed("/big/");
        ChildOutcome outcome = RunToEnd(UpdateCommand(root, ConfigUrl(proxy.port(), version)));
        EXPECT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
        for (const CuttingProxy::Request& request : proxy.Requests()) {
            if (request.target.find("/big/") != std::string::npos)
                lastRange = request.range;
        }
        return proxy.BodyBytesRelayed("/big/") - before;
    }

    CuttingProxy proxy{nginxPort()};
    const std::string resume = root + ".tolm-staging/resume/";
    mutable std::error_code ignored_;
};

TEST_F(KilledLargeFileTest, TheNextRunFetchesAboutTheRestOfTheMemberAndInstallsItExactly) {
    const PublishedVersion version = OceanVersion();
    ASSERT_TRUE(Serve(version));
    ASSERT_NO_FATAL_FAILURE(KillHalfway(version));
    ExpectNothingWrongRecorded(root, version);
    const std::uint64_t kept = CheckpointedInput();

    std::string range;
    const std::uint64_t fetched = UpdateAgain(version, range);
    ExpectInstalled(root, version);
    const std::uint64_t length = version.LengthOf("maps\\ocean.map");
    EXPECT_EQ(range, "bytes=" + std::to_string(kept) + "-" + std::to_string(length - 1));
    // The half the first run had not brought, and what it brought after its last checkpoint (at
    // most one interval of 16 MiB).
    EXPECT_EQ(fetched, length - kept);
    EXPECT_LE(fetched, length - length / 2 + 16 * kMiB);
}

TEST_F(KilledLargeFileTest, AChangedConfigLineOrADamagedPartStartsTheFileOver) {
    // The same member after another file in its package: its line names another offset.
    const PublishedVersion original = OceanVersion();
    const PublishedVersion moved("r2", {
                                           {"maps\\intro.txt", "Ahoy.\n", "big"},
                                           {"maps\\ocean.map", original.Find("maps\\ocean.map")->content, "big"},
                                           {"readme.txt", "Welcome aboard.\n", "small"},
                                       });
    const std::uint64_t length = original.LengthOf("maps\\ocean.map");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged part" : "a changed config line");
        std::filesystem::remove_all(root);
        ASSERT_TRUE(Serve(original));
        ASSERT_NO_FATAL_FAILURE(KillHalfway(original));
        const PublishedVersion& next = damaged ? original : moved;
        if (damaged) {
            for (const auto& entry : std::filesystem::directory_iterator(resume)) {
                if (entry.path().extension() == ".part") {
                    std::string part = testsupport::ReadFileBytes(entry.path().string());
                    part[part.size() / 3] = static_cast<char>(part[part.size() / 3] ^ 0x01);
                    testsupport::WriteFileBytes(entry.path().string(), part);
                }
            }
        } else {
            ASSERT_TRUE(Serve(moved));
        }
        std::string range;
        const std::uint64_t fetched = UpdateAgain(next, range);
        ExpectInstalled(root, next);
        EXPECT_GE(fetched, length) << "the whole member again";
        EXPECT_EQ(range.rfind("bytes=0-", 0), 0u) << range;
    }
}

// Four files of 4 MiB in one package: a segment of three and one of one.
PublishedVersion FleetVersion() {
    std::vector<VersionFile> files;
    for (int i = 0; i < 4; ++i)
        files.push_back({"ships\\ship" + std::to_string(i) + ".mdl", RandomBytes(4 * kMiB, 10 + i), "fleet"});
    return PublishedVersion("f1", files);
}

std::string NoticeAnswer(const std::vector<std::string>& configUrls) {
    std::string answer = "{\"resdata\":[";
    for (const std::string& url : configUrls)
        answer += std::string(answer.back() == '[' ? "" : ",") + "{\"Type\":\"pkg\",\"URL\":\"" + url + "\"}";
    return answer + "]}";
}

TEST_F(NetworkFixture, TheChosenCdnRefusingOrCrawlingHandsTheRunToTheOthers) {
    const PublishedVersion version = FleetVersion();
    ASSERT_TRUE(Serve(version));
    testsupport::ReservedPort refusing;  // bound, never listening
    ASSERT_NE(refusing.port(), 0);
    CuttingProxy fast(nginxPort()), slow(nginxPort());
    // A CDN that takes 4 s for the whole version, and one 50 times slower (over 3 minutes).
    const std::uint64_t fastRate = 4 * kMiB;
    CuttingProxy::Behaviour pace;
    pace.bytesPerSecond = fastRate;
    fast.SetBehaviour(pace);
    pace.bytesPerSecond = fastRate / 50;
    slow.SetBehaviour(pace);

    // A CDN that answers everything with 200 and an error page.
    testsupport::TestHttpServer garbage;
    garbage.Serve(version.ConfigPath(), testsupport::Route("<html>Service busy</html>"));
    const struct {
        const char* name;
        std::vector<std::string> cdns;  // the last is the one the answer chooses
        int servedBy;                   // the port of the CDN that served the packages
        const char* traced;             // why the run moved on
    } cases[] = {
        {"refusing connections",
         {ConfigUrl(nginxPort(), version), ConfigUrl(refusing.port(), version)},
         nginxPort(),
         "改用镜像\t"},
        {"answering with an error page",
         {ConfigUrl(nginxPort(), version), ConfigUrl(garbage.port(), version)},
         nginxPort(),
         "cdn配置不可用,改用其他镜像"},
        {"50 times slower",
         {ConfigUrl(fast.port(), version), ConfigUrl(slow.port(), version)},
         fast.port(),
         "镜像过慢"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        testsupport::TestHttpServer service;
        service.Serve("/", testsupport::Route(NoticeAnswer(c.cdns)));
        // The product's pause between attempts: moving to another CDN must not wait for it.
        std::vector<std::string> command = {TOLM_UPDATE,     "--root",        root,    "--notice-url",
                                            service.Url(""), "--retry-pause", "20000", "--trace"};
        const auto start = std::chrono::steady_clock::now();
        ChildOutcome outcome = RunToEnd(command);
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
        ExpectInstalled(root, version);
        // The fast CDN alone needs 4 s; the chosen one alone would need 20 s (the pause) or 200 s.
        EXPECT_LT(seconds, 15.0) << outcome.output;
        // The trace says which CDN served what, and why the run moved on.
        EXPECT_NE(outcome.output.find("下载成功\thttp://127.0.0.1:" + std::to_string(c.servedBy) + "/cdn/fleet/"),
                  std::string::npos)
            << outcome.output;
        EXPECT_NE(outcome.output.find(c.traced), std::string::npos) << outcome.output;
    }
    EXPECT_GT(slow.BodyBytesRelayed("/fleet/"), 0u) << "the chosen CDN was tried first";
}

TEST_F(NetworkFixture, ARateLimitHoldsOverTheWholeRunAndTheSpeedShownNeverPassesIt) {
    std::vector<VersionFile> files;
    for (int i = 0; i < 5; ++i)
        files.push_back({"sound\\track" + std::to_string(i) + ".ogg", RandomBytes(4 * kMiB, 20 + i), "music"});
    const PublishedVersion version("m1", files);
    ASSERT_TRUE(Serve(version));
    std::vector<std::string> command = UpdateCommand(root, ConfigUrl(nginxPort(), version));
    command.insert(command.end(), {"--limit-rate", "2M"});

    const auto start = std::chrono::steady_clock::now();
    ChildOutcome outcome = RunToEnd(command);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
    ExpectInstalled(root, version);
    // 20 MiB at 2 MiB/s: ten seconds, never fewer; a loaded machine may need more.
    EXPECT_GE(seconds, 9.5);
    EXPECT_LT(seconds, 60.0);
    const std::regex speed("速度:([0-9.]+)(KB|MB|G)/秒");
    int lines = 0;
    for (auto it = std::sregex_iterator(outcome.output.begin(), outcome.output.end(), speed);
         it != std::sregex_iterator(); ++it, ++lines) {
        const double value = std::stod((*it)[1].str());
        const std::string unit = (*it)[2].str();
        const double bytes = value * (unit == "KB" ? 1024.0 : unit == "MB" ? 1048576.0 : 1073741824.0);
        EXPECT_LE(bytes, 2.0 * 1048576.0) << (*it)[0].str();
    }
    EXPECT_GT(lines, 3) << outcome.output;
}

}  // namespace
