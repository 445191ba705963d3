/*
 * Puts v1 in place below the root, publishes v2 into the CDN folder for nginx and starts nginx on
 * a port reserved once per fixture. PublishV2ForNginx must come before StartNginx, which fails
 * without a port.
 */
#include "V1ToV2Fixture.h"

#include <filesystem>

namespace faults {

void V1ToV2Fixture::InstallV1() {
    std::filesystem::remove_all(root);
    v1.Install(root);
}

bool V1ToV2Fixture::PublishV2ForNginx() {
    // The port is reserved on the first call and reused afterwards, so republishing keeps the same
    // address.
    if (!port_)
        port_ = std::make_unique<testsupport::ReservedPort>();
    if (port_->port() == 0)
        return false;
    v2.WriteCdnFolder(cdn, port_->port());
    return true;
}

bool V1ToV2Fixture::StartNginx() {
    if (!port_ || port_->port() == 0)
        return false;
    nginx_ = std::make_unique<testsupport::NginxServer>(cdn, v2.label(), port_->port());
    return nginx_->running();
}

std::string V1ToV2Fixture::NginxUrl(const std::string& path) const {
    return nginx_ ? nginx_->baseUrl() + path : std::string();
}

}  // namespace faults
