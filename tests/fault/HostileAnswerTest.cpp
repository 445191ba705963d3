// Answers of the update-address service that no honest service gives: cut-off or mistyped JSON,
// nesting deep enough to exhaust a recursive parser, megabytes of garbage, nothing at all. The
// updater must report the failure (the player's message for no address, a parse error or a failed
// request), stay within a small memory bound and never crash.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "UpdaterCommands.h"
#include "V1ToV2Fixture.h"

#include "flow/StageTexts.h"
#include "notice/TKNoticeRequest.h"

#include "support/GzipData.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace faults;
using testsupport::Route;
using testsupport::TestHttpServer;

// Far above what tolm-update needs for such an answer, far below what holding a multi-megabyte
// answer several times over would take.
constexpr long kMemoryBoundKiB = 64 * 1024;

struct AnswerCase {
    const char* label;
    std::string answer;
    RequestNoticeResult result;
};

std::vector<AnswerCase> AnswerCases() {
    std::string deep(200000, '[');
    std::string garbage = testsupport::RandomBytes(10 * 1024 * 1024, 5);
    return {
        {"an empty body", "", NoticeResultParseError},
        {"truncated JSON", "{\"resdata\":[{\"Type\":\"pkg\",\"URL\":\"http://127.0.0.1/cdn/config/v2.txt\"",
         NoticeResultParseError},
        {"an array at the top", "[{\"Type\":\"pkg\",\"URL\":\"http://127.0.0.1/cdn/config/v2.txt\"}]",
         NoticeResultParseError},
        {"resdata as text", "{\"resdata\":\"pkg\"}", NoticeResultParseError},
        {"resdata as an object", "{\"resdata\":{\"Type\":\"pkg\",\"URL\":\"http://127.0.0.1/x\"}}",
         NoticeResultParseError},
        {"members of the wrong types", "{\"resdata\":[{\"Type\":7,\"URL\":[\"x\"]},null,3,\"pkg\",{\"Type\":\"pkg\"}]}",
         NoticeResultNoAddress},
        {"200,000 opening brackets", deep, NoticeResultParseError},
        {"200,000 opening brackets inside resdata", "{\"resdata\":" + deep, NoticeResultParseError},
        {"64 KiB of binary garbage", testsupport::RandomBytes(64 * 1024, 6), NoticeResultParseError},
        // Past the 1 MiB bound of an answer the transfer is refused, like a failed request.
        {"10 MiB of garbage", garbage, NoticeResultRequestError},
    };
}

using HostileAnswerTest = V1ToV2Fixture;

TEST_F(HostileAnswerTest, EveryBrokenAnswerIsReportedWithinBoundedMemory) {
    InstallV1();
    auto before = Fingerprints(root);
    TestHttpServer server;
    for (const AnswerCase& c : AnswerCases()) {
        SCOPED_TRACE(c.label);
        server.Serve("/", Route(c.answer));
        ChildOutcome outcome = RunToEnd(UpdateCommandWithNotice(root, server.Url("")));
        EXPECT_EQ(outcome.exitCode, kUpdateNoticeFailed) << outcome.output;
        EXPECT_NE(outcome.output.find(NoticeFailureText(c.result)), std::string::npos) << outcome.output;
        EXPECT_LT(outcome.peakMemoryKiB, kMemoryBoundKiB);
        std::printf("%s: peak memory %ld KiB\n", c.label, outcome.peakMemoryKiB);
        EXPECT_EQ(Fingerprints(root), before);
    }
}

TEST_F(HostileAnswerTest, ALargeButHonestAnswerStillWorks) {
    InstallV1();
    TestHttpServer server;
    v2.ServeOn(server);
    // 900 KiB of other resources before the entry, within the bound of an answer.
    std::string answer = "{\"resdata\":[";
    while (answer.size() < 900 * 1024)
        answer += "{\"Type\":\"patch\",\"URL\":\"http://127.0.0.1/unused/" + std::to_string(answer.size()) + "\"},";
    answer += "{\"Type\":\"pkg\",\"URL\":\"" + server.Url(v2.ConfigPath()) + "\"}]}";
    server.Serve("/", Route(answer));
    ChildOutcome outcome = RunToEnd(UpdateCommandWithNotice(root, server.Url("")));
    EXPECT_EQ(outcome.exitCode, kUpdateCurrent) << outcome.output;
    ExpectInstalled(root, v2);
}

}  // namespace
