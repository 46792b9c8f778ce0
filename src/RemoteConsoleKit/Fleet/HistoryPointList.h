#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "RemoteConsoleKit/Fleet/HistoryPoint.h"

namespace vintrel {

// A history's closed points in time order, kept in blocks of at most
// `blockSize` points that copies of the list share: copying a full 30-day
// history hands over under a hundred block pointers instead of megabytes of
// points. A change copies first the one block it touches when another copy
// holds it, so a copy handed to another thread only ever sees blocks nobody
// writes to any more. A list itself is not shared between threads: each
// thread works on its own copy.
class HistoryPointList {
public:
    static constexpr std::size_t blockSize = 128;
    // A last block this small is copied rather than left behind when shared.
    static constexpr std::size_t smallBlock = 16;

    // Steps through a block without looking it up again; jumps look up.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = HistoryPoint;
        using difference_type = std::ptrdiff_t;
        using pointer = const HistoryPoint*;
        using reference = const HistoryPoint&;

        const_iterator() = default;
        reference operator*() const { return (*list_->blocks_[block_])[offset_]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++index_;
            if (++offset_ == list_->blocks_[block_]->size()) {
                ++block_;
                offset_ = 0;
            }
            return *this;
        }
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
        const_iterator(const HistoryPointList* list, std::size_t index, std::size_t block, std::size_t offset)
            : list_(list), index_(index), block_(block), offset_(offset) {}

        const HistoryPointList* list_ = nullptr;
        std::size_t index_ = 0;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
    };
    using iterator = const_iterator;
    using value_type = HistoryPoint;
    using size_type = std::size_t;

    HistoryPointList() = default;
    explicit HistoryPointList(std::vector<HistoryPoint> points);

    std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
    bool empty() const { return ends_.empty(); }
    const HistoryPoint& operator[](std::size_t index) const;
    const HistoryPoint& front() const { return blocks_.front()->front(); }
    const HistoryPoint& back() const { return blocks_.back()->back(); }
    const_iterator begin() const { return at(0); }
    const_iterator end() const { return at(size()); }

    // Changes the point at `index` in place.
    void update(std::size_t index, const std::function<void(HistoryPoint&)>& change);
    void insert(std::size_t index, HistoryPoint point);
    void push_back(HistoryPoint point) { append(std::move(point)); }
    // Removes the points [first, last).
    void erase(std::size_t first, std::size_t last);
    void clear();

    // How many blocks hold the points (what a copy of the list costs).
    std::size_t blockCount() const { return blocks_.size(); }

    friend bool operator==(const HistoryPointList& a, const HistoryPointList& b);

private:
    using Block = std::vector<HistoryPoint>;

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
    // The block, copied first when another list shares it.
    Block& writable(std::size_t block);
    void append(HistoryPoint point);
    // Joins the block with its successor when both fit in one.
    void joinWithNext(std::size_t block);
    void joinLastToPrevious();
    void recount();

    std::vector<std::shared_ptr<Block>> blocks_;
    // ends_[i]: the number of points in blocks 0...i.
    std::vector<std::size_t> ends_;
};

}  // namespace vintrel
