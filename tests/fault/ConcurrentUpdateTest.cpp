// Two tolm-update runs on one game root: the second ends at once with its own status while the
// first holds the root, so it can never clean up the first's staged files (the first then places
// them); once the first has ended, the root is free again.
#include "FaultChild.h"
#include "InstallCheck.h"
#include "UpdaterCommands.h"
#include "V1ToV2Fixture.h"

#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

namespace {

using namespace faults;
using testsupport::Route;
using testsupport::TestHttpServer;

using ConcurrentUpdateTest = V1ToV2Fixture;

TEST_F(ConcurrentUpdateTest, ASecondUpdateOfTheSameRootIsTurnedAwayAndTouchesNothing) {
    InstallV1();
    TestHttpServer server;
    v2.ServeOn(server);
    Route stalled(v2.packages().at("v2"));
    stalled.stallAfter = 100;
    server.Serve(PublishedVersion::PackagePath("v2"), stalled);
    const std::vector<std::string> command = UpdateCommand(root, server.Url(v2.ConfigPath()));

    FaultChild first;
    ASSERT_TRUE(first.Start(command));
    ASSERT_TRUE(server.WaitForStalls(1, 30000)) << "the first run is fetching";
    // Let in, the second run would wait on the stalled package beside the first.
    FaultChild secondChild;
    ASSERT_TRUE(secondChild.Start(command));
    ASSERT_TRUE(secondChild.WaitFor(30000)) << "the second run did not end while the first held the root";
    ChildOutcome second = secondChild.Wait();
    EXPECT_EQ(second.exitCode, kUpdateRootBusy) << second.output;
    EXPECT_NE(second.output.find("another update of"), std::string::npos) << second.output;

    // Had the second run cleaned up the first's staged file, the first could not place it.
    server.ReleaseStalls();
    ChildOutcome firstOutcome = first.Wait();
    EXPECT_EQ(firstOutcome.exitCode, kUpdateCurrent) << firstOutcome.output;
    ExpectInstalled(root, v2);
    ChildOutcome again = RunToEnd(command);
    EXPECT_EQ(again.exitCode, kUpdateCurrent) << again.output;
}

}  // namespace
