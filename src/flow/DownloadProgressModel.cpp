/*
 * Turns byte counts into what the player sees: the bar's share, a three-sweep ratio whose stage
 * key picks a loading tip from a fixed table, and a status line built from a six-slot speed ring.
 * OnProgress stores the counts, OnStatusTick samples them once a second and refreshes the tip and
 * the line, and Reset clears them for a new download.
 */
#include "flow/DownloadProgressModel.h"

#include "flow/ProgressText.h"
#include "flow/StageTexts.h"

DownloadProgressModel::DownloadProgressModel() {
    // Each tip applies to one stage key and to the half-open ratio range [lower, upper). In stage
    // 0 the tip changes at 0.8.
    tips_ = {
        {"美女指挥官正在为您调配游戏资源...", 0, 0.0f, 0.8f},
        {"正在加载精致战舰模型", 0, 0.8f, 1.0f},
        {"正在加载精致战舰模型", 1, 0.0f, 1.0f},
        {"正在加载世界各大海域资源", 2, 0.0f, 1.0f},
    };
}

void DownloadProgressModel::Reset() {
    progressRatio_ = 0;
    barRatio_ = 0;
    stageKey_ = 0;
    doneBytes_ = totalBytes_ = lastSampleBytes_ = 0;
    speedSamples_.fill(0);
    sized_ = false;
}

void DownloadProgressModel::OnProgress(std::int64_t done, std::int64_t total) {
    const float share = static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
    // The bar fills once over the whole download; the three sweeps only pick the tips.
    barRatio_ = share;
    // Example: 60 of 100 bytes gives 1.2, which is past the first sweep, so the stage becomes 1
    // and the ratio (0.2 × 1.3) = 0.26. 90 of 100 gives 1.8, then 1.04, so the stage becomes 2 and
    // the ratio 0.04 / 0.3 ≈ 0.13. The second sweep ends near 88.5% of the bytes.
    float r = share * 2.0f;
    progressRatio_ = r;
    doneBytes_ = done;
    totalBytes_ = total;
    if (r > 1.0f) {
        // The key only steps forward, one step per threshold crossed; only Reset brings it back to
        // 0.
        if (stageKey_ == 0)
            stageKey_ = 1;
        r = (r - 1.0f) * 1.3f;
        progressRatio_ = r;
    }
    if (r > 1.0f) {
        if (stageKey_ == 1)
            stageKey_ = 2;
        r = (r - 1.0f) / (1.3f - 1.0f);
        progressRatio_ = r;
    }
    sized_ = true;
}

void DownloadProgressModel::SetProgressRatio(float ratio) {
    progressRatio_ = ratio;
    barRatio_ = ratio;
}

float DownloadProgressModel::barProgress() const {
    // The negated test also turns NaN into 0.
    if (!(barRatio_ > 0.0f))
        return 0.0f;
    return barRatio_ > 1.0f ? 1.0f : barRatio_;
}

void DownloadProgressModel::ChooseTip(int key, float ratio) {
    auto applies = [&](const TipEntry& tip) { return tip.stageKey == key && tip.lower <= ratio && ratio < tip.upper; };
    // The current tip stays while it still applies. A ratio that no row covers, such as exactly
    // 1.0, keeps the previous tip.
    if (currentTip_ >= 0 && applies(tips_[static_cast<std::size_t>(currentTip_)]))
        return;
    for (std::size_t i = 0; i < tips_.size(); ++i) {
        if (applies(tips_[i])) {
            currentTip_ = static_cast<int>(i);
            return;
        }
    }
}

std::string DownloadProgressModel::tipText() const {
    return currentTip_ < 0 ? std::string() : tips_[static_cast<std::size_t>(currentTip_)].text;
}

std::uint64_t DownloadProgressModel::averageSpeed() const {
    std::uint64_t sum = 0;
    for (std::int64_t sample : speedSamples_)
        sum += static_cast<std::uint64_t>(sample);
    // The sum is always divided by six, so during the first seconds the unfilled slots count as
    // zero and the speed shown ramps up.
    const std::uint64_t average = sum / 6;
    return speedCeiling_ > 0 && average > speedCeiling_ ? speedCeiling_ : average;
}

bool DownloadProgressModel::OnStatusTick(bool isDownloading) {
    ChooseTip(stageKey_, progressRatio_);
    if (!isDownloading || currentTip_ < 0)
        return false;
    speedSamples_[static_cast<std::size_t>(sampleIndex_)] = doneBytes_ - lastSampleBytes_;
    sampleIndex_ = (sampleIndex_ + 1) % 6;
    std::uint64_t average = averageSpeed();
    if (average != 0 && totalBytes_ > 0) {
        std::int64_t remaining = totalBytes_ - doneBytes_;
        // The baseline moves only when an estimate is shown. After a tick with a zero average, the
        // next sample counts from the older baseline.
        lastSampleBytes_ = doneBytes_;
        // Example: 30 MiB left at 1 MiB/s gives 30 seconds.
        auto seconds =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(remaining) / average));
        statusLine_ = "速度:" + FormatByteSize(average) + "/秒 预计:" + FormatDuration(seconds) + " " +
                      FormatSizesLine(doneBytes_, totalBytes_);
    } else {
        // Nothing arrived in the last six seconds: say what is known instead of claiming the
        // update has finished.
        statusLine_ = sized_ ? FormatSizesLine(doneBytes_, totalBytes_) : std::string(kConnectingText);
    }
    return true;
}
