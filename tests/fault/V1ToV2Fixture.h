#pragma once

#include "FaultVersions.h"

#include "support/NginxServer.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace faults {

// The usual case of the fault suite: v1 (GameV1) installed below `root`, v2 (GameV2) published,
// in a private home and a scratch folder of the test's own. v2 is served by the scripted server
// the test makes, or from `cdn` by nginx.
class V1ToV2Fixture : public ::testing::Test {
protected:
    // v1 in place below `root` and nothing else there, whatever an earlier case left.
    void InstallV1();
    // Writes v2's CDN folder below `cdn` (again: a test may have changed it), its update-address
    // answer naming nginx's port, reserved for the test at the first call. False without a port.
    bool PublishV2ForNginx();
    // nginx serving `cdn` on that port until the test ends. False when it did not start.
    bool StartNginx();
    // nginx's address + `path`; empty before StartNginx.
    std::string NginxUrl(const std::string& path) const;

    testsupport::IsolatedHome home;
    testsupport::TempFolder work;
    const std::string root = work.path() + "root/";
    const std::string cdn = work.path() + "cdn/";
    const PublishedVersion v1 = GameV1();
    const PublishedVersion v2 = GameV2();

private:
    std::unique_ptr<testsupport::ReservedPort> port_;
    std::unique_ptr<testsupport::NginxServer> nginx_;
};

}  // namespace faults
