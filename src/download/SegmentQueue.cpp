#include "download/SegmentQueue.h"

#include "base/OrdinalLess.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <utility>

namespace {

bool CanExtend(const SegmentDownloadTaskInfo& segment, std::size_t files, const DownloadTaskInfo& task) {
    if (segment.length >= SegmentQueue::kSegmentMergeLimit || files >= SegmentQueue::kSegmentMergeFiles ||
        task.resumesPart)
        return false;
    // A whole-body task never joins a ranged one, and a length that no longer fits 32 bits ends
    // the segment instead of wrapping around.
    if ((segment.offset < 0) != (task.offset < 0) ||
        segment.length > std::numeric_limits<std::uint32_t>::max() - task.length)
        return false;
    // Tasks arrive sorted, so the distance fits an unsigned 64-bit value exactly.
    std::uint64_t distance = static_cast<std::uint64_t>(task.offset) - static_cast<std::uint64_t>(segment.offset);
    return distance == segment.length;
}

// The rank of each task's group (url and postData) in code-unit order of "url?postData".
std::vector<std::uint32_t> GroupRanks(const std::vector<DownloadTaskInfo>& tasks) {
    std::map<std::string, std::uint32_t, OrdinalLess> groups;
    std::vector<std::uint32_t> ids(tasks.size());
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // Neighbours are mostly of one package: the group is looked up only when it changes.
        if (i == 0 || tasks[i].url != tasks[i - 1].url || tasks[i].postData != tasks[i - 1].postData)
            id = groups.emplace(tasks[i].url + "?" + tasks[i].postData, static_cast<std::uint32_t>(groups.size()))
                     .first->second;
        ids[i] = id;
    }
    std::vector<std::uint32_t> rankOfId(groups.size());
    std::uint32_t rank = 0;
    for (const auto& group : groups)
        rankOfId[group.second] = rank++;
    for (std::uint32_t& each : ids)
        each = rankOfId[each];
    return ids;
}

// Moves tasks[order[k]] to position k for every k, one cycle of the permutation at a time.
void Permute(std::vector<DownloadTaskInfo>& tasks, std::vector<std::uint32_t>& order) {
    constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t start = 0; start < tasks.size(); ++start) {
        if (order[start] == kDone || order[start] == start)
            continue;
        DownloadTaskInfo held = std::move(tasks[start]);
        std::size_t at = start;
        while (order[at] != start) {
            std::uint32_t from = order[at];
            tasks[at] = std::move(tasks[from]);
            order[at] = kDone;
            at = from;
        }
        tasks[at] = std::move(held);
        order[at] = kDone;
    }
}

}  // namespace

void SegmentQueue::Add(std::vector<DownloadTaskInfo> tasks, const std::shared_ptr<MirrorSet>& mirrors) {
    // Sorted through an index, so that 4-byte numbers move instead of whole tasks.
    const std::vector<std::uint32_t> ranks = GroupRanks(tasks);
    std::vector<std::uint32_t> order(tasks.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ranks[a] != ranks[b] ? ranks[a] < ranks[b] : tasks[a].offset < tasks[b].offset;
    });
    Permute(tasks, order);

    auto store = std::make_shared<std::vector<DownloadTaskInfo>>(std::move(tasks));
    std::size_t files = 0;
    for (std::size_t i = 0; i < store->size(); ++i) {
        DownloadTaskInfo& task = (*store)[i];
        Queued* last = queued_.empty() || queued_.back().store != store ? nullptr : &queued_.back();
        if (last && task.url == last->segment.url && task.postData == last->segment.postData &&
            CanExtend(last->segment, files, task)) {
            last->segment.length += task.length;
            ++files;
        } else {
            Queued queued;
            queued.segment.url = task.url;
            queued.segment.postData = task.postData;
            queued.segment.offset = task.offset;
            queued.segment.length = task.length;
            queued.segment.mirrors = mirrors;
            queued.store = store;
            queued.first = i;
            queued_.push_back(std::move(queued));
            files = 1;
        }
        // The segment's own copy is given back to each task when it is taken.
        std::string().swap(task.url);
        std::string().swap(task.postData);
    }
}

void SegmentQueue::Append(SegmentQueue&& other) {
    std::move(other.queued_.begin(), other.queued_.end(), std::back_inserter(queued_));
    other.queued_.clear();
}

bool SegmentQueue::Take(SegmentDownloadTaskInfo* segment) {
    if (queued_.empty())
        return false;
    Queued& front = queued_.front();
    const std::size_t end =
        queued_.size() > 1 && queued_[1].store == front.store ? queued_[1].first : front.store->size();
    *segment = std::move(front.segment);
    segment->tasks.reserve(end - front.first);
    for (std::size_t i = front.first; i < end; ++i) {
        DownloadTaskInfo& task = (*front.store)[i];
        task.url = segment->url;
        task.postData = segment->postData;
        segment->tasks.push_back(std::move(task));
    }
    // The store goes with the last of its segments.
    queued_.pop_front();
    return true;
}
