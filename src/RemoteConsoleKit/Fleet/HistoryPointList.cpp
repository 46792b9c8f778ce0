#include "RemoteConsoleKit/Fleet/HistoryPointList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace vintrel {

// A block holds its points either unpacked, to be read and changed in place,
// or packed, read-only: a change unpacks it into a new block first.
class HistoryPointList::Block {
public:
    std::size_t size() const { return isPacked ? count : points.size(); }
    Date firstTime() const { return isPacked ? first : points.front().time; }
    Date lastTime() const { return isPacked ? last : points.back().time; }

    std::vector<HistoryPoint> points;
    std::vector<std::uint8_t> packed;
    bool isPacked = false;
    std::size_t count = 0;
    // For searches that skip packed blocks without unpacking them: the
    // times of its ends, and where its first point without a span is.
    Date first;
    Date last;
    std::optional<HistoryPointList::Found> firstDetailed;
    // The latest end of its points' spans: a read of a late window skips the
    // block unpacked when none reaches into it. None when no end compares.
    std::optional<Date> reach;
    // When this list last wrote the block (see packColdBlocks).
    std::uint64_t written = 0;
};

namespace {

// The figures of a point after its time, in file order.
constexpr std::size_t figureCount = historyPointKeys::optionalFields.size();

// Two bits per field say how it is kept: the time first, then each figure.
namespace kept {
constexpr std::uint32_t absent = 0;    // a figure: not there; the time: the last step again
constexpr std::uint32_t repeated = 1;  // a figure: the same bits as the point before; the time: a whole step from it
constexpr std::uint32_t narrow = 2;    // a figure: a float holds it exactly; the time: a whole number
constexpr std::uint32_t whole = 3;     // eight bytes
}  // namespace kept
constexpr std::uint32_t onlineBit = 1U << 30;

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

bool fitsFloat(double value) {
    return std::isfinite(value) && std::abs(value) <= FLT_MAX &&
           bitsOf(static_cast<double>(static_cast<float>(value))) == bitsOf(value);
}

// A whole number an int32 holds whose double is the same bits.
bool fitsInt32(double value) {
    return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max() &&
           bitsOf(static_cast<double>(static_cast<std::int32_t>(value))) == bitsOf(value);
}

template <class T>
void putRaw(std::vector<std::uint8_t>& out, T value) {
    const auto at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <class T>
T takeRaw(const std::uint8_t*& in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
    return value;
}

// The running state both directions share: a point is kept relative to the
// one before it in the block.
struct PreviousPoint {
    std::optional<double> time;
    std::optional<double> step;
    std::array<std::optional<std::uint64_t>, figureCount> figures{};

    void advance(double t) {
        if (time) step = t - *time;
        time = t;
    }
};

std::vector<std::uint8_t> packPoints(const std::vector<HistoryPoint>& points) {
    std::vector<std::uint8_t> out;
    out.reserve(points.size() * 48);
    PreviousPoint previous;
    for (const HistoryPoint& point : points) {
        const std::size_t headerAt = out.size();
        putRaw<std::uint32_t>(out, 0);
        std::uint32_t header = point.isOnline ? onlineBit : 0;
        const double t = point.time.secondsSince2001;
        if (previous.step && bitsOf(*previous.time + *previous.step) == bitsOf(t)) {
            header |= kept::absent;
        } else if (previous.time && fitsInt32(t - *previous.time) && bitsOf(*previous.time + (t - *previous.time)) == bitsOf(t)) {
            header |= kept::repeated;
            putRaw(out, static_cast<std::int32_t>(t - *previous.time));
        } else if (fitsInt32(t)) {
            header |= kept::narrow;
            putRaw(out, static_cast<std::int32_t>(t));
        } else {
            header |= kept::whole;
            putRaw(out, t);
        }
        previous.advance(t);
        for (std::size_t i = 0; i < figureCount; ++i) {
            const std::optional<double>& figure = point.*historyPointKeys::optionalFields[i].second;
            std::uint32_t tag = kept::absent;
            std::optional<std::uint64_t> bits;
            if (figure) {
                bits = bitsOf(*figure);
                if (previous.figures[i] == bits) {
                    tag = kept::repeated;
                } else if (fitsFloat(*figure)) {
                    tag = kept::narrow;
                    putRaw(out, static_cast<float>(*figure));
                } else {
                    tag = kept::whole;
                    putRaw(out, *figure);
                }
            }
            previous.figures[i] = bits;
            header |= tag << (2 * (i + 1));
        }
        std::memcpy(out.data() + headerAt, &header, sizeof header);
    }
    out.shrink_to_fit();
    return out;
}

void unpackPointsInto(const HistoryPointList::Block& block, std::vector<HistoryPoint>& points) {
    // The file writer unpacks a month of points every minute into one
    // buffer: the points it already holds are written over field by field
    // rather than cleared first, and a repeated figure is read from the
    // point before.
    points.resize(block.count);
    const std::uint8_t* in = block.packed.data();
    PreviousPoint previous;
    for (std::size_t n = 0; n < block.count; ++n) {
        const auto header = takeRaw<std::uint32_t>(in);
        HistoryPoint& point = points[n];
        point.isOnline = (header & onlineBit) != 0;
        double t = 0;
        switch (header & 3U) {
            case kept::absent: t = *previous.time + *previous.step; break;
            case kept::repeated: t = *previous.time + static_cast<double>(takeRaw<std::int32_t>(in)); break;
            case kept::narrow: t = static_cast<double>(takeRaw<std::int32_t>(in)); break;
            default: t = takeRaw<double>(in);
        }
        point.time = Date{t};
        previous.advance(t);
        for (std::size_t i = 0; i < figureCount; ++i) {
            const auto member = historyPointKeys::optionalFields[i].second;
            switch ((header >> (2 * (i + 1))) & 3U) {
                case kept::absent: (point.*member).reset(); break;
                case kept::repeated: point.*member = points[n - 1].*member; break;
                case kept::narrow: point.*member = static_cast<double>(takeRaw<float>(in)); break;
                default: point.*member = takeRaw<double>(in);
            }
        }
    }
}

std::vector<HistoryPoint> unpackPoints(const HistoryPointList::Block& block) {
    std::vector<HistoryPoint> points;
    unpackPointsInto(block, points);
    return points;
}

std::shared_ptr<HistoryPointList::Block> packedBlock(const std::vector<HistoryPoint>& points) {
    auto block = std::make_shared<HistoryPointList::Block>();
    block->packed = packPoints(points);
    block->isPacked = true;
    block->count = points.size();
    block->first = points.front().time;
    block->last = points.back().time;
    const auto detailed = std::find_if(points.begin(), points.end(), [](const HistoryPoint& p) { return !p.span; });
    if (detailed != points.end()) {
        block->firstDetailed = HistoryPointList::Found{static_cast<std::size_t>(detailed - points.begin()), detailed->time};
    }
    for (const HistoryPoint& point : points) {
        const Date end = point.time.adding(point.duration());
        if (!block->reach || end > *block->reach) block->reach = end;
    }
    return block;
}

std::shared_ptr<HistoryPointList::Block> unpackedBlock(std::vector<HistoryPoint> points) {
    auto block = std::make_shared<HistoryPointList::Block>();
    block->points = std::move(points);
    return block;
}

// Whole blocks' room, touched before it is needed. A fleet whose histories
// all begin a block in the same minutes (Macs added together record alike)
// took fresh pages for every one of them on the main thread, each page a
// fault; room readied on another thread, or let go of by a block packed, is
// already in memory.
class SpareRoom {
public:
    static SpareRoom& shared() {
        static SpareRoom room;
        return room;
    }

    std::vector<HistoryPoint> take() {
        {
            std::lock_guard lock(mutex_);
            if (!rooms_.empty()) {
                std::vector<HistoryPoint> room = std::move(rooms_.back());
                rooms_.pop_back();
                return room;
            }
        }
        std::vector<HistoryPoint> room;
        room.reserve(HistoryPointList::blockSize);
        return room;
    }

    void giveBack(std::vector<HistoryPoint>&& points) {
        if (points.capacity() != HistoryPointList::blockSize) return;
        points.clear();
        std::lock_guard lock(mutex_);
        if (rooms_.size() < HistoryPointList::spareBlocks) rooms_.push_back(std::move(points));
    }

    void stock() {
        std::size_t missing = 0;
        {
            std::lock_guard lock(mutex_);
            missing = HistoryPointList::spareBlocks - std::min(rooms_.size(), HistoryPointList::spareBlocks);
        }
        if (missing == 0) return;
        // Made and touched outside the lock: the main thread takes room
        // meanwhile without waiting.
        std::vector<std::vector<HistoryPoint>> made(missing);
        for (auto& room : made) {
            room.resize(HistoryPointList::blockSize);
            room.clear();
        }
        std::lock_guard lock(mutex_);
        for (auto& room : made) {
            if (rooms_.size() == HistoryPointList::spareBlocks) break;
            rooms_.push_back(std::move(room));
        }
    }

    std::size_t count() {
        std::lock_guard lock(mutex_);
        return rooms_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<HistoryPoint>> rooms_;
};

// Packs a block this list holds, giving its room back when nobody else
// holds it.
void packHeld(std::shared_ptr<HistoryPointList::Block>& held) {
    auto packed = packedBlock(held->points);
    if (held.use_count() == 1) SpareRoom::shared().giveBack(std::move(held->points));
    held = std::move(packed);
}

// Room for one more point without ever growing a block past its limit: a
// doubling vector would leave up to a block of slack behind each one.
void makeRoomForOne(std::vector<HistoryPoint>& block) {
    if (block.size() < block.capacity()) return;
    block.reserve(std::min(HistoryPointList::blockSize, std::max(2 * block.size(), HistoryPointList::smallBlock)));
}

}  // namespace

HistoryPointList::const_iterator::const_iterator(const HistoryPointList* list, std::size_t index, std::size_t block,
                                                 std::size_t offset)
    : list_(list), index_(index), block_(block), offset_(offset) {
    if (block_ < list_->blocks_.size()) points_ = list_->unpacked(block_);
}

HistoryPointList::const_iterator& HistoryPointList::const_iterator::operator++() {
    ++index_;
    if (++offset_ == points_->size()) {
        ++block_;
        offset_ = 0;
        points_ = block_ < list_->blocks_.size() ? list_->unpacked(block_) : nullptr;
    }
    return *this;
}

HistoryPointList::HistoryPointList(std::vector<HistoryPoint> points) {
    for (std::size_t from = 0; from < points.size(); from += blockSize) {
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), from + blockSize));
        std::vector<HistoryPoint> part;
        // Only the end, where points join, is written soon: it gets its room
        // now, where a list is made (mostly a file read off the main thread),
        // not at the first point that joins it.
        if (last == points.end()) part.reserve(blockSize);
        part.assign(std::make_move_iterator(first), std::make_move_iterator(last));
        blocks_.push_back(last == points.end() ? unpackedBlock(std::move(part)) : packedBlock(part));
    }
    recount();
}

HistoryPoint HistoryPointList::operator[](std::size_t index) const {
    const Place place = locate(index);
    return (*unpacked(place.block))[place.offset];
}

HistoryPointList::Place HistoryPointList::locate(std::size_t index) const {
    const auto holder = std::upper_bound(ends_.begin(), ends_.end(), index);
    const auto block = static_cast<std::size_t>(holder - ends_.begin());
    return Place{block, index - blockStart(block)};
}

std::shared_ptr<const std::vector<HistoryPoint>> HistoryPointList::unpacked(std::size_t block) const {
    const BlockPointer& held = blocks_[block];
    if (!held->isPacked) return std::shared_ptr<const std::vector<HistoryPoint>>(held, &held->points);
    return std::make_shared<const std::vector<HistoryPoint>>(unpackPoints(*held));
}

void HistoryPointList::visitBlocks(const std::function<void(std::span<const HistoryPoint>)>& visit) const {
    visitBlocks(std::nullopt, size(), visit);
}

void HistoryPointList::visitBlocksReaching(Date t, std::size_t end, const std::function<void(std::span<const HistoryPoint>)>& visit) const {
    visitBlocks(t, end, visit);
}

void HistoryPointList::visitBlocks(std::optional<Date> reaching, std::size_t end,
                                   const std::function<void(std::span<const HistoryPoint>)>& visit) const {
    std::vector<HistoryPoint> buffer;
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        const std::size_t start = blockStart(block);
        if (!(start < end)) return;
        const Block& held = *blocks_[block];
        const std::size_t length = std::min(end - start, held.size());
        if (!held.isPacked) {
            visit(std::span<const HistoryPoint>(held.points).first(length));
            continue;
        }
        if (reaching && !(held.reach && *held.reach > *reaching)) continue;
        unpackPointsInto(held, buffer);
        visit(std::span<const HistoryPoint>(buffer).first(length));
    }
}

const std::vector<HistoryPoint>& HistoryPointList::searchable(std::size_t block) const {
    const Block& held = *blocks_[block];
    if (!held.isPacked) return held.points;
    // Each expiry and compaction searches a packed block: a fleet's upkeep
    // allocated and let go of a block's room for every one.
    thread_local std::vector<HistoryPoint> buffer;
    unpackPointsInto(held, buffer);
    return buffer;
}

std::size_t HistoryPointList::firstAfter(Date t) const {
    // Mostly asked for a point that joins at the end.
    if (empty() || !(t < blocks_.back()->lastTime())) return size();
    const auto holder = std::partition_point(blocks_.begin(), blocks_.end(), [&](const BlockPointer& b) { return !(t < b->lastTime()); });
    if (holder == blocks_.end()) return size();
    const auto block = static_cast<std::size_t>(holder - blocks_.begin());
    const std::vector<HistoryPoint>& points = searchable(block);
    const auto in = std::upper_bound(points.begin(), points.end(), t, [](Date x, const HistoryPoint& p) { return x < p.time; });
    return blockStart(block) + static_cast<std::size_t>(in - points.begin());
}

std::size_t HistoryPointList::firstNotBefore(Date t) const {
    // Mostly asked where nothing has expired yet.
    if (empty() || !(blocks_.front()->firstTime() < t)) return 0;
    const auto holder = std::partition_point(blocks_.begin(), blocks_.end(), [&](const BlockPointer& b) { return b->lastTime() < t; });
    if (holder == blocks_.end()) return size();
    const auto block = static_cast<std::size_t>(holder - blocks_.begin());
    const std::vector<HistoryPoint>& points = searchable(block);
    const auto in = std::lower_bound(points.begin(), points.end(), t, [](const HistoryPoint& p, Date x) { return p.time < x; });
    return blockStart(block) + static_cast<std::size_t>(in - points.begin());
}

std::optional<HistoryPointList::Found> HistoryPointList::firstWithoutSpan() const {
    // Every point before `spannedBefore_` has a span: the month before the
    // day's points is not walked again at each compaction.
    auto from = blocks_.begin();
    if (spannedBefore_) {
        if (spannedBefore_->secondsSince2001 == std::numeric_limits<double>::infinity()) return std::nullopt;
        from = std::partition_point(blocks_.begin(), blocks_.end(), [&](const BlockPointer& b) { return b->lastTime() < *spannedBefore_; });
    }
    for (auto block = static_cast<std::size_t>(from - blocks_.begin()); block < blocks_.size(); ++block) {
        const Block& held = *blocks_[block];
        std::optional<Found> found;
        if (held.isPacked) {
            if (held.firstDetailed) found = Found{blockStart(block) + held.firstDetailed->index, held.firstDetailed->time};
        } else {
            const auto in = std::find_if(held.points.begin(), held.points.end(), [](const HistoryPoint& p) { return !p.span; });
            if (in != held.points.end()) found = Found{blockStart(block) + static_cast<std::size_t>(in - held.points.begin()), in->time};
        }
        if (found) {
            spannedBefore_ = found->time;
            return found;
        }
    }
    spannedBefore_ = Date{std::numeric_limits<double>::infinity()};
    return std::nullopt;
}

void HistoryPointList::prefetchEnd(int step) const {
    // The last two blocks: a point that joins may join the last to the one before.
    const std::size_t count = blocks_.size();
    if (count == 0) return;
    const std::size_t from = count < 2 ? 0 : count - 2;
    switch (step) {
    case 0:
        __builtin_prefetch(&blocks_[from]);
        __builtin_prefetch(&blocks_[count - 1]);
        __builtin_prefetch(&ends_[from], 1);
        __builtin_prefetch(&ends_[count - 1], 1);
        break;
    case 1:
        __builtin_prefetch(blocks_[from].get(), 1);
        __builtin_prefetch(blocks_[count - 1].get(), 1);
        break;
    default:
        if (const Block& last = *blocks_[count - 1]; !last.isPacked && !last.points.empty()) {
            __builtin_prefetch(&last.points.back());
            __builtin_prefetch(last.points.data() + last.points.size(), 1);
        }
        break;
    }
}

void HistoryPointList::noteJoining(const HistoryPoint& point) {
    if (!point.span && spannedBefore_ && point.time < *spannedBefore_) spannedBefore_ = point.time;
}

std::vector<HistoryPoint>& HistoryPointList::writable(std::size_t block) {
    BlockPointer& held = blocks_[block];
    if (held.use_count() == 1 && !held->isPacked) {
        // The last other holder may have let go on another thread: what it
        // read there must be done before this thread writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        // A block to write gets a whole block's room from the spare room,
        // as a new block does: the room a packed block gives back then fits
        // whichever block is unpacked or begun next.
        std::vector<HistoryPoint> points = SpareRoom::shared().take();
        if (held->isPacked) {
            unpackPointsInto(*held, points);
            ++unpackedCount_;
        } else {
            points.assign(held->points.begin(), held->points.end());
        }
        held = unpackedBlock(std::move(points));
    }
    held->written = ++writes_;
    return held->points;
}

void HistoryPointList::prepareChange(std::size_t first, std::size_t last) {
    if (first >= last) return;
    for (std::size_t block = locate(first).block; block < blocks_.size() && blockStart(block) < last; ++block) writable(block);
    // The blocks just readied are the last written, so none of them is packed.
    packColdBlocks();
}

void HistoryPointList::packBefore(std::size_t index) {
    if (index >= size()) return;
    // Only the blocks just before are looked at: the earlier ones were
    // packed when the index passed them.
    for (std::size_t block = locate(index).block; block-- > 1;) {
        if (blocks_[block]->isPacked) break;
        packHeld(blocks_[block]);
        --unpackedCount_;
    }
}

void HistoryPointList::update(std::size_t index, const std::function<void(HistoryPoint&)>& change) {
    const Place place = locate(index);
    HistoryPoint& point = writable(place.block)[place.offset];
    change(point);
    noteJoining(point);
    packColdBlocks();
}

void HistoryPointList::insert(std::size_t index, HistoryPoint point) {
    if (index == size()) {
        append(std::move(point));
        return;
    }
    noteJoining(point);
    Place place = locate(index);
    if (blockLength(place.block) == blockSize) {
        // A full block splits in halves; the point goes into its half.
        const auto full = unpacked(place.block);
        unpackedCount_ += blocks_[place.block]->isPacked ? 2 : 1;
        const auto middle = full->begin() + static_cast<std::ptrdiff_t>(blockSize / 2);
        blocks_[place.block] = unpackedBlock(std::vector<HistoryPoint>(full->begin(), middle));
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block) + 1,
                       unpackedBlock(std::vector<HistoryPoint>(middle, full->end())));
        ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(place.block), blockStart(place.block) + blockSize / 2);
        if (place.offset > blockSize / 2) place = Place{place.block + 1, place.offset - blockSize / 2};
    }
    std::vector<HistoryPoint>& block = writable(place.block);
    makeRoomForOne(block);
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(place.offset), std::move(point));
    // Only the counts from the changed block on move: the blocks themselves are not visited.
    for (std::size_t i = place.block; i < ends_.size(); ++i) ++ends_[i];
    packColdBlocks();
}

// Points mostly join at the end, often while a copy of the list is being
// saved on another thread. Rather than copy a large last block then, a new
// one begins, which joins the one before once nobody else holds that.
void HistoryPointList::append(HistoryPoint point) {
    noteJoining(point);
    const bool full = blocks_.empty() || blocks_.back()->size() == blockSize;
    const bool heldElsewhere = !full && blocks_.back().use_count() > 1 && blocks_.back()->size() >= smallBlock;
    if (full || heldElsewhere) {
        // A block that follows a full one fills up in turn: growing it step
        // by step cost more than the room it would have saved.
        auto block = std::make_shared<Block>();
        if (full) {
            block->points = SpareRoom::shared().take();
        } else {
            block->points.reserve(smallBlock);
        }
        blocks_.push_back(std::move(block));
        ++unpackedCount_;
    }
    std::vector<HistoryPoint>& last = writable(blocks_.size() - 1);
    makeRoomForOne(last);
    last.push_back(std::move(point));
    joinLastToPrevious();
    // Only the last two blocks changed: a month's blocks are not walked for
    // every point that joins.
    recountFrom(blocks_.size() < 2 ? 0 : blocks_.size() - 2);
    packColdBlocks();
}

void HistoryPointList::joinLastToPrevious() {
    const std::size_t count = blocks_.size();
    if (count < 2 || blocks_[count - 2].use_count() > 1) return;
    if (blocks_[count - 2]->size() + blocks_[count - 1]->size() > blockSize) return;
    const auto last = unpacked(count - 1);
    std::vector<HistoryPoint>& previous = writable(count - 2);
    if (previous.capacity() < previous.size() + last->size()) {
        previous.reserve(std::min(blockSize, std::max(2 * previous.size(), previous.size() + last->size())));
    }
    previous.insert(previous.end(), last->begin(), last->end());
    blocks_.pop_back();
    --unpackedCount_;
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
            if (!blocks_[block]->isPacked) --unpackedCount_;
            blocks_[block].reset();
        } else {
            std::vector<HistoryPoint>& points = writable(block);
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(from), points.begin() + static_cast<std::ptrdiff_t>(to));
        }
        ++block;
    }
    // The counts of the blocks changed are taken afresh; those after move
    // down by what left, without a visit to each of a month's blocks.
    const std::size_t changedEnd = block;
    std::size_t count = blockStart(firstBlock);
    std::size_t kept = firstBlock;
    for (std::size_t i = firstBlock; i < blocks_.size(); ++i) {
        if (!blocks_[i]) continue;
        count = i < changedEnd ? count + blocks_[i]->size() : ends_[i] - (last - first);
        ends_[kept] = count;
        if (kept != i) blocks_[kept] = std::move(blocks_[i]);
        ++kept;
    }
    blocks_.resize(kept);
    ends_.resize(kept);
    // Keeps blocks from thinning out where points keep leaving, as where
    // half-minute points are merged into five-minute ones.
    if (firstBlock > 0) joinWithNext(firstBlock - 1);
    if (firstBlock < blocks_.size()) joinWithNext(firstBlock);
    packColdBlocks();
}

void HistoryPointList::joinWithNext(std::size_t block) {
    if (block + 1 >= blocks_.size() || blockLength(block) + blockLength(block + 1) > blockSize) return;
    unpackedCount_ -= (blocks_[block]->isPacked ? 0 : 1) + (blocks_[block + 1]->isPacked ? 0 : 1);
    ++unpackedCount_;
    const auto first = unpacked(block);
    const auto second = unpacked(block + 1);
    std::vector<HistoryPoint> joined;
    joined.reserve(first->size() + second->size());
    joined.insert(joined.end(), first->begin(), first->end());
    joined.insert(joined.end(), second->begin(), second->end());
    blocks_[block] = unpackedBlock(std::move(joined));
    blocks_[block]->written = ++writes_;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(block));
}

void HistoryPointList::packColdBlocks() {
    if (unpackedCount_ <= unpackedBlocks) return;
    std::vector<std::size_t> open;
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        if (!blocks_[block]->isPacked) open.push_back(block);
    }
    unpackedCount_ = open.size();
    if (open.size() <= unpackedBlocks) return;
    std::sort(open.begin(), open.end(), [&](std::size_t a, std::size_t b) { return blocks_[a]->written < blocks_[b]->written; });
    open.resize(open.size() - unpackedBlocks);
    // A copy that holds the unpacked block keeps it; this list moves on.
    for (const std::size_t block : open) packHeld(blocks_[block]);
    unpackedCount_ = unpackedBlocks;
}

void HistoryPointList::stockSpareRoom() { SpareRoom::shared().stock(); }

std::size_t HistoryPointList::spareRoom() { return SpareRoom::shared().count(); }

void HistoryPointList::clear() {
    blocks_.clear();
    ends_.clear();
    unpackedCount_ = 0;
    spannedBefore_.reset();
}

void HistoryPointList::recount() {
    recountFrom(0);
    unpackedCount_ = static_cast<std::size_t>(std::count_if(blocks_.begin(), blocks_.end(), [](const BlockPointer& b) { return !b->isPacked; }));
}

void HistoryPointList::recountFrom(std::size_t block) {
    // Grown with the blocks rather than to the count: a list read from a
    // file has the counts' exact room, and a fleet whose histories all began
    // a block in the same minutes moved every one of them at once.
    if (ends_.capacity() < blocks_.capacity()) ends_.reserve(blocks_.capacity());
    ends_.resize(blocks_.size());
    std::size_t count = blockStart(block);
    for (std::size_t i = block; i < blocks_.size(); ++i) {
        count += blocks_[i]->size();
        ends_[i] = count;
    }
}

bool HistoryPointList::sharesPointWith(const HistoryPointList& other, std::size_t index) const {
    if (index >= size() || index >= other.size()) return false;
    return blocks_[locate(index).block] == other.blocks_[other.locate(index).block];
}

std::size_t HistoryPointList::storedBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(BlockPointer) + ends_.capacity() * sizeof(std::size_t);
    for (const BlockPointer& block : blocks_) {
        bytes += sizeof(Block) + block->packed.capacity() + block->points.capacity() * sizeof(HistoryPoint);
    }
    return bytes;
}

bool operator==(const HistoryPointList& a, const HistoryPointList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace vintrel
