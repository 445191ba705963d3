#pragma once

#include "flow/ProgressStatePoster.h"
#include "resources/ResourceManagerProgressInfo.h"
#include "ui/NativeWindow.h"

#include <memory>

// WM_PROGRESS_STATE: one progress report on its way from a worker thread to the controller
// window, always posted, never sent: the record travels as the window's posted record (the
// report's state is the post's code) and belongs to the window once posted, which frees it after
// handling or, still queued, when it is destroyed.
class PostedReport : public ui::Posted {
public:
    explicit PostedReport(std::unique_ptr<ResourceManagerProgressInfoBase> record);
    ~PostedReport() override;

    // The poster's delivery for `window`: posts each report to it.
    static ProgressStatePoster::Delivery PostingTo(ui::NativeWindow& window);

    const ResourceManagerProgressInfoBase* Record() const { return record_.get(); }

private:
    std::unique_ptr<ResourceManagerProgressInfoBase> record_;
};
