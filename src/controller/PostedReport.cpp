/*
 * Wraps a worker thread's progress record in a toolkit posting, so the record's ownership travels
 * with the message to the window's thread.
 */
#include "controller/PostedReport.h"

#include <utility>

PostedReport::PostedReport(std::unique_ptr<ResourceManagerProgressInfoBase> record) : record_(std::move(record)) {}

PostedReport::~PostedReport() = default;

ProgressStatePoster::Delivery PostedReport::PostingTo(ui::NativeWindow& window) {
    return [&window](int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
        window.Post(state, std::make_unique<PostedReport>(std::move(record)));
    };
}
