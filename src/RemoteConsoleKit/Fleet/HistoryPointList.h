#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "RemoteConsoleKit/Fleet/HistoryPoint.h"

namespace vintrel {

// A history's closed points in time order, kept in blocks of at most
// `blockSize` points that copies of the list share: copying a full 30-day
// history hands over a couple of hundred block pointers instead of megabytes of
// points. A change copies first the one block it touches when another copy
// holds it, so a copy handed to another thread only ever sees blocks nobody
// writes to any more. A list itself is not shared between threads: each
// thread works on its own copy.
//
// A point held whole takes over 200 bytes, most of it room for figures it
// may not have; a month of them per Mac is what filled a large fleet's
// memory. So all but the few blocks written last are packed: each point as
// its figures' bit patterns, only those present, a figure that repeats the
// point before it or fits a float in fewer bytes. Packing keeps every bit, so
// what is read back is exactly what was stored. Reads therefore give points
// by value.
class HistoryPointList {
public:
    static constexpr std::size_t blockSize = 64;
    // A last block this small is copied rather than left behind when shared.
    static constexpr std::size_t smallBlock = 16;
    // Blocks written most recently stay unpacked: the end where points join
    // (two blocks when one just filled, or a third begun while a save holds
    // the last), the day-old points being compacted (two where the run
    // crosses a block) and the oldest ones expiring. With room for fewer,
    // a fleet's upkeep packed and unpacked the same blocks every few minutes.
    static constexpr std::size_t unpackedBlocks = 6;
    // Whole blocks' room kept touched and ready for the blocks begun or
    // unpacked next, across every list of the process: a tick's worth when
    // a large fleet's histories all begin a block at once.
    static constexpr std::size_t spareBlocks = 128;

    class Block;

    // Steps through a block without looking it up again; jumps look up.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = HistoryPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = HistoryPoint;

        const_iterator() = default;
        HistoryPoint operator*() const { return (*points_)[offset_]; }
        HistoryPoint operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --*this;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            *this = list_->at(static_cast<std::size_t>(static_cast<difference_type>(index_) + n));
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

        // The position in the list.
        std::size_t index() const { return index_; }

    private:
        friend class HistoryPointList;
        const_iterator(const HistoryPointList* list, std::size_t index, std::size_t block, std::size_t offset);

        const HistoryPointList* list_ = nullptr;
        std::size_t index_ = 0;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
        // The current block's points, unpacked once for all its steps.
        std::shared_ptr<const std::vector<HistoryPoint>> points_;
    };
    using iterator = const_iterator;
    using value_type = HistoryPoint;
    using size_type = std::size_t;

    HistoryPointList() = default;
    explicit HistoryPointList(std::vector<HistoryPoint> points);

    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return ends_.empty(); }
    HistoryPoint operator[](std::size_t index) const;
    HistoryPoint front() const { return (*this)[0]; }
    HistoryPoint back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return at(0); }
    const_iterator end() const { return at(size()); }
    // Asks for what a point joining at the end reads and writes to be
    // fetched into the cache, in `endFetchSteps` steps, each reading what the
    // step before asked for. A caller with many lists runs each step over all
    // of them before the next, so their waits on memory overlap.
    static constexpr int endFetchSteps = 3;
    void prefetchEnd(int step) const;

    // Every point in order, a block at a time and in place (a packed block
    // unpacked into one buffer used again): a reader of the whole list, such
    // as the file writer, spent much of its time copying each point out.
    void visitBlocks(const std::function<void(std::span<const HistoryPoint>)>& visit) const;
    // The same for the points before `end`, leaving out packed blocks none of
    // whose points' spans ends after `t` (the blocks kept unpacked are always
    // visited): a strip of the last hour need not unpack a month.
    void visitBlocksReaching(Date t, std::size_t end, const std::function<void(std::span<const HistoryPoint>)>& visit) const;

    // Searches of a list in time order that unpack only the block they end in.
    // The index of the first point later than `t`.
    std::size_t firstAfter(Date t) const;
    // The index of the first point not earlier than `t`.
    std::size_t firstNotBefore(Date t) const;
    // The first point without a span, and its time; none when there is none.
    struct Found {
        std::size_t index;
        Date time;
    };
    std::optional<Found> firstWithoutSpan() const;

    // Readies the points [first, last) for a change to come: reading them
    // before changing them then unpacks each block once, not twice.
    void prepareChange(std::size_t first, std::size_t last);
    // Packs the unpacked blocks wholly before `index`, but for the first:
    // compaction has passed them and only expiry reaches them again, hours
    // later. The room let go of is what the next block to change, in this
    // history or another, is unpacked into.
    void packBefore(std::size_t index);
    // Changes the point at `index` in place.
    void update(std::size_t index, const std::function<void(HistoryPoint&)>& change);
    void insert(std::size_t index, HistoryPoint point);
    void push_back(HistoryPoint point) { append(std::move(point)); }
    // Removes the points [first, last).
    void erase(std::size_t first, std::size_t last);
    void clear();

    // Readies the spare room, on the calling thread: meant for a worker
    // with time to spare, so the thread recording never faults it in.
    static void stockSpareRoom();
    // How much spare room waits, in blocks.
    static std::size_t spareRoom();

    // How many blocks hold the points (what a copy of the list costs).
    std::size_t blockCount() const { return blocks_.size(); }
    // Whether the point at `index` is held in one block with `other`'s.
    bool sharesPointWith(const HistoryPointList& other, std::size_t index) const;
    // The bytes the points take in memory.
    std::size_t storedBytes() const;

    friend bool operator==(const HistoryPointList& a, const HistoryPointList& b);

private:
    using BlockPointer = std::shared_ptr<Block>;

    void visitBlocks(std::optional<Date> reaching, std::size_t end, const std::function<void(std::span<const HistoryPoint>)>& visit) const;

    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    Place locate(std::size_t index) const;
    const_iterator at(std::size_t index) const {
        const Place place = locate(index);
        return const_iterator(this, index, place.block, place.offset);
    }
    std::size_t blockStart(std::size_t block) const { return block == 0 ? 0 : ends_[block - 1]; }
    std::size_t blockLength(std::size_t block) const { return ends_[block] - blockStart(block); }
    // The block's points unpacked, as they are or freshly read out.
    std::shared_ptr<const std::vector<HistoryPoint>> unpacked(std::size_t block) const;
    // The block's points to search: a packed block's are decoded into a
    // buffer each thread keeps, where `unpacked` allocates.
    const std::vector<HistoryPoint>& searchable(std::size_t block) const;
    // The block's points to change, copied or unpacked first when needed.
    std::vector<HistoryPoint>& writable(std::size_t block);
    void append(HistoryPoint point);
    // Keeps `spannedBefore_` true of a point about to join or just changed.
    void noteJoining(const HistoryPoint& point);
    // Joins the block with its successor when both fit in one.
    void joinWithNext(std::size_t block);
    void joinLastToPrevious();
    // Packs the blocks written longest ago beyond the few kept unpacked.
    void packColdBlocks();
    // Counts the points (and the unpacked blocks) afresh.
    void recount();
    // Counts the points of the blocks from `block` on; those before are as counted.
    void recountFrom(std::size_t block);

    std::vector<BlockPointer> blocks_;
    // ends_[i]: the number of points in blocks 0...i.
    std::vector<std::size_t> ends_;
    // Orders the writes, so the blocks written longest ago are packed first.
    std::uint64_t writes_ = 0;
    // How many blocks are unpacked, so that a point joining need not look
    // at every block to learn whether one should be packed.
    std::size_t unpackedCount_ = 0;
    // Every point earlier than this has a span (none is later when it is
    // infinite); unknown until the first search for one without.
    mutable std::optional<Date> spannedBefore_;
};

}  // namespace vintrel
