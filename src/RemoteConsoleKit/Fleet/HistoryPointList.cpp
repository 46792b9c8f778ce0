#include "RemoteConsoleKit/Fleet/HistoryPointList.h"

#include <algorithm>
#include <atomic>

namespace vintrel {

namespace {

// Room for one more point without ever growing a block past its limit: a
// doubling vector would leave up to a block of slack behind each one.
void makeRoomForOne(std::vector<HistoryPoint>& block) {
    if (block.size() < block.capacity()) return;
    block.reserve(std::min(HistoryPointList::blockSize, std::max(2 * block.size(), HistoryPointList::smallBlock)));
}

}  // namespace

HistoryPointList::HistoryPointList(std::vector<HistoryPoint> points) {
    for (std::size_t from = 0; from < points.size(); from += blockSize) {
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), from + blockSize));
        blocks_.push_back(std::make_shared<Block>(std::make_move_iterator(first), std::make_move_iterator(last)));
    }
    recount();
}

const HistoryPoint& HistoryPointList::operator[](std::size_t index) const {
    const Place place = locate(index);
    return (*blocks_[place.block])[place.offset];
}

HistoryPointList::Place HistoryPointList::locate(std::size_t index) const {
    const auto holder = std::upper_bound(ends_.begin(), ends_.end(), index);
    const auto block = static_cast<std::size_t>(holder - ends_.begin());
    return Place{block, index - blockStart(block)};
}

HistoryPointList::Block& HistoryPointList::writable(std::size_t block) {
    std::shared_ptr<Block>& held = blocks_[block];
    if (held.use_count() == 1) {
        // The last other holder may have let go on another thread: what it
        // read there must be done before this thread writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        held = std::make_shared<Block>(*held);
    }
    return *held;
}

void HistoryPointList::update(std::size_t index, const std::function<void(HistoryPoint&)>& change) {
    const Place place = locate(index);
    change(writable(place.block)[place.offset]);
}

void HistoryPointList::insert(std::size_t index, HistoryPoint point) {
    if (index == size()) {
        append(std::move(point));
        return;
    }
    Place place = locate(index);
    if (blocks_[place.block]->size() == blockSize) {
        // A full block splits in halves; the point goes into its half.
        const Block& full = *blocks_[place.block];
        const auto middle = full.begin() + static_cast<std::ptrdiff_t>(blockSize / 2);
        auto second = std::make_shared<Block>(middle, full.end());
        auto first = std::make_shared<Block>(full.begin(), middle);
        blocks_[place.block] = std::move(first);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, std::move(second));
        if (place.offset > blockSize / 2) place = Place{place.block + 1, place.offset - blockSize / 2};
    }
    Block& block = writable(place.block);
    makeRoomForOne(block);
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(place.offset), std::move(point));
    recount();
}

// Points mostly join at the end, often while a copy of the list is being
// saved on another thread. Rather than copy a large last block then, a new
// one begins, which joins the one before once nobody else holds that.
void HistoryPointList::append(HistoryPoint point) {
    const bool full = blocks_.empty() || blocks_.back()->size() == blockSize;
    const bool heldElsewhere = !full && blocks_.back().use_count() > 1 && blocks_.back()->size() >= smallBlock;
    if (full || heldElsewhere) {
        // A block that follows a full one fills up in turn: growing it step
        // by step cost more than the room it would have saved.
        auto block = std::make_shared<Block>();
        block->reserve(full ? blockSize : smallBlock);
        blocks_.push_back(std::move(block));
    }
    Block& last = writable(blocks_.size() - 1);
    makeRoomForOne(last);
    last.push_back(std::move(point));
    joinLastToPrevious();
    recount();
}

void HistoryPointList::joinLastToPrevious() {
    const std::size_t count = blocks_.size();
    if (count < 2 || blocks_[count - 2].use_count() > 1) return;
    const Block& last = *blocks_[count - 1];
    if (blocks_[count - 2]->size() + last.size() > blockSize) return;
    Block& previous = writable(count - 2);
    if (previous.capacity() < previous.size() + last.size()) {
        previous.reserve(std::min(blockSize, std::max(2 * previous.size(), previous.size() + last.size())));
    }
    previous.insert(previous.end(), last.begin(), last.end());
    blocks_.pop_back();
}

void HistoryPointList::erase(std::size_t first, std::size_t last) {
    if (first >= last) return;
    const std::size_t firstBlock = locate(first).block;
    std::size_t block = firstBlock;
    while (block < blocks_.size() && blockStart(block) < last) {
        const std::size_t start = blockStart(block);
        const std::size_t from = std::max(first, start) - start;
        const std::size_t to = std::min(last, ends_[block]) - start;
        if (from == 0 && to == blocks_[block]->size()) {
            // Whole blocks go without being copied; the counts stay as they
            // were until the end, so the later blocks are still found.
            blocks_[block].reset();
        } else {
            Block& points = writable(block);
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(from), points.begin() + static_cast<std::ptrdiff_t>(to));
        }
        ++block;
    }
    std::erase_if(blocks_, [](const std::shared_ptr<Block>& b) { return !b; });
    // Keeps blocks from thinning out where points keep leaving, as where
    // half-hour points are merged into five-minute ones.
    if (firstBlock > 0) joinWithNext(firstBlock - 1);
    if (firstBlock < blocks_.size()) joinWithNext(firstBlock);
    recount();
}

void HistoryPointList::joinWithNext(std::size_t block) {
    if (block + 1 >= blocks_.size() || blocks_[block]->size() + blocks_[block + 1]->size() > blockSize) return;
    auto joined = std::make_shared<Block>();
    joined->reserve(blocks_[block]->size() + blocks_[block + 1]->size());
    joined->insert(joined->end(), blocks_[block]->begin(), blocks_[block]->end());
    joined->insert(joined->end(), blocks_[block + 1]->begin(), blocks_[block + 1]->end());
    blocks_[block] = std::move(joined);
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1);
}

void HistoryPointList::clear() {
    blocks_.clear();
    ends_.clear();
}

void HistoryPointList::recount() {
    ends_.resize(blocks_.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        count += blocks_[i]->size();
        ends_[i] = count;
    }
}

bool operator==(const HistoryPointList& a, const HistoryPointList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace vintrel
