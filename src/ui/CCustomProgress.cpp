#include "ui/CCustomProgress.h"

#include "artwork/ArtworkCatalog.h"
#include "ui/PngResources.h"
#include "ui/UiScale.h"

CCustomProgress::CCustomProgress(CDialogBase* owner) : CSkinControl(owner) {}

CCustomProgress::~CCustomProgress() = default;

void CCustomProgress::LoadFillImage() {
    FillImage = LoadPngResource(artwork::kProgressFill);
    FillImageWidth = FillImage.Width();
    FillImageHeight = FillImage.Height();
}

void CCustomProgress::Paint(ui::Canvas& canvas) const {
    // Antialiased, so the half-pixel pad shows as half-covered edge pixels.
    canvas.SetAntialiasing(true);
    const double scale = GetUiScale();
    const double barHeight = FillImageHeight * scale;

    // With a track the fill sits half a pixel inside it, so a full bar still shows the track's
    // edge at both ends.
    double pad = 0.0;
    if (!TrackImage.IsNull()) {
        canvas.DrawImage(ui::RectF{0, 0, static_cast<double>(Width()), barHeight}, TrackImage);
        pad = 0.5;
    }
    if (FillImage.IsNull() || Progress <= 0.0f)
        return;
    const double progress = Progress;
    const ui::RectF source{0, 0, FillImageWidth * progress, static_cast<double>(FillImageHeight)};
    const ui::RectF target{pad, pad, (Width() - 2 * pad) * progress, barHeight - 2 * pad * scale};
    canvas.DrawImage(target, FillImage, source);
}
