// The solver's set of positions: each one a packed record (the obstacles as a bit set or as a list of cells,
// whichever is shorter for the board, then the player's normalised cell) in one byte arena, found through an
// open-addressing table of 4-byte slots.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sq::solver {

// A growing array in fixed blocks: past the first block no doubling, so no copy and no spare half at the peak. The
// first block grows as usual, so a small search stays small.
template <typename T, size_t kBlock = size_t(1) << 16>
class ChunkedColumn {
public:
    explicit ChunkedColumn(size_t stride = 1) : stride_(stride) {}
    T& operator[](size_t i) { return blocks_[i / kBlock][(i % kBlock) * stride_]; }
    const T& operator[](size_t i) const { return blocks_[i / kBlock][(i % kBlock) * stride_]; }
    size_t size() const { return size_; }
    void push_back(const T& v) { *Append() = v; }
    // Room for one more element of stride T's; returns its first. Earlier elements stay where they are only
    // within full blocks.
    T* Append() {
        if (size_ == blocks_.size() * kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve((blocks_.size() == 1 ? 256 : kBlock) * stride_);
        }
        std::vector<T>& last = blocks_.back();
        if (last.size() + stride_ > last.capacity()) last.reserve(std::min(last.capacity() * 2, kBlock * stride_));
        last.resize(last.size() + stride_);
        ++size_;
        return &last[last.size() - stride_];
    }
    size_t MemoryBytes() const {
        size_t bytes = 0;
        for (const std::vector<T>& b : blocks_) bytes += b.capacity() * sizeof(T);
        return bytes;
    }

private:
    size_t stride_ = 1, size_ = 0;
    std::vector<std::vector<T>> blocks_;
};

class PositionTable {
public:
    // Slots keep the node in their low bits and a few hash bits above, so most probes never touch the arena.
    static constexpr int kNodeBits = 27;
    static constexpr uint32_t kMaxNodes = (uint32_t(1) << kNodeBits) - 2;

    // cells: floor cells of the board; obstacles: how many every position holds.
    PositionTable(int32_t cells, int32_t obstacles) : obstacles_(obstacles) {
        cellBytes_ = cells <= 256 ? 1 : 2;
        size_t bitBytes = size_t(cells + 7) / 8;
        size_t listBytes = size_t(obstacles) * cellBytes_;
        asList_ = listBytes < bitBytes;
        setBytes_ = asList_ ? listBytes : bitBytes;
        keyBytes_ = setBytes_ + cellBytes_;
        words_ = size_t(cells + 63) / 64;
        key_.assign(keyBytes_ + 8, 0);
        arena_ = ChunkedColumn<uint8_t>(keyBytes_);
    }

    size_t KeyBytes() const { return keyBytes_; }
    bool AsList() const { return asList_; }
    uint32_t Size() const { return size_; }
    // Past this no expansion may start: one adds at most eight children per obstacle, and a board holds at most
    // 2000 obstacles.
    bool Full() const { return size_ + (uint32_t(1) << 16) >= kMaxNodes; }
    size_t MemoryBytes() const { return arena_.MemoryBytes() + slots_.capacity() * sizeof(uint32_t); }

    // The node of the position (obstacle bit words, player cell), added when new.
    uint32_t FindOrAdd(const uint64_t* words, int32_t player, bool* isNew) {
        Pack(words, player, key_.data());
        if ((size_t(size_) + 1) * 4 > slots_.size() * 3) Grow();
        uint32_t h = Hash(key_.data());
        uint32_t tag = h >> kNodeBits;
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (s == 0) {
                uint32_t node = size_++;
                slots_[i] = tag << kNodeBits | (node + 1);
                std::memcpy(arena_.Append(), key_.data(), keyBytes_);
                *isNew = true;
                return node;
            }
            uint32_t node = (s & kNodeMask) - 1;
            if (s >> kNodeBits == tag && std::memcmp(key_.data(), Key(node), keyBytes_) == 0) {
                *isNew = false;
                return node;
            }
        }
    }

    // The node of the position, or kMissing when it is not stored.
    static constexpr uint32_t kMissing = 0xFFFFFFFFu;
    uint32_t Find(const uint64_t* words, int32_t player) {
        if (slots_.empty()) return kMissing;
        Pack(words, player, key_.data());
        uint32_t h = Hash(key_.data());
        uint32_t tag = h >> kNodeBits;
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (s == 0) return kMissing;
            uint32_t node = (s & kNodeMask) - 1;
            if (s >> kNodeBits == tag && std::memcmp(key_.data(), Key(node), keyBytes_) == 0) return node;
        }
    }

    // Writes the node's obstacles as bit words (words_ of them) and returns its player cell.
    int32_t Unpack(uint32_t node, uint64_t* words) const {
        const uint8_t* k = Key(node);
        std::fill(words, words + words_, 0);
        if (asList_) {
            for (int32_t i = 0; i < obstacles_; ++i) {
                int32_t c = Cell(k + size_t(i) * cellBytes_);
                words[c >> 6] |= uint64_t(1) << (c & 63);
            }
        } else {
            for (size_t i = 0; i < setBytes_; ++i) words[i >> 3] |= uint64_t(k[i]) << ((i & 7) * 8);
        }
        return Cell(k + setBytes_);
    }

    int32_t Player(uint32_t node) const { return Cell(Key(node) + setBytes_); }

private:
    static constexpr uint32_t kNodeMask = (uint32_t(1) << kNodeBits) - 1;

    const uint8_t* Key(uint32_t node) const { return &arena_[node]; }
    int32_t Cell(const uint8_t* p) const { return cellBytes_ == 1 ? int32_t(p[0]) : int32_t(p[0] | p[1] << 8); }
    void PutCell(uint8_t* p, int32_t c) const {
        p[0] = uint8_t(c);
        if (cellBytes_ == 2) p[1] = uint8_t(c >> 8);
    }

    void Pack(const uint64_t* words, int32_t player, uint8_t* out) const {
        if (asList_) {
            uint8_t* p = out;
            for (size_t i = 0; i < words_; ++i)
                for (uint64_t bits = words[i]; bits; bits &= bits - 1, p += cellBytes_)
                    PutCell(p, int32_t(i * 64 + size_t(std::countr_zero(bits))));
        } else {
            for (size_t i = 0; i < setBytes_; ++i) out[i] = uint8_t(words[i >> 3] >> ((i & 7) * 8));
        }
        PutCell(out + setBytes_, player);
    }

    uint32_t Hash(const uint8_t* k) const {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ keyBytes_;
        for (size_t i = 0; i < keyBytes_; i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, k + i, std::min<size_t>(8, keyBytes_ - i));
            h ^= w;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        return uint32_t(h ^ (h >> 29));
    }

    void Grow() {
        std::vector<uint32_t> old(std::max<size_t>(1024, slots_.size() * 2), 0);
        old.swap(slots_);
        size_t mask = slots_.size() - 1;
        for (uint32_t s : old) {
            if (s == 0) continue;
            size_t i = Hash(Key((s & kNodeMask) - 1)) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    int32_t obstacles_ = 0;
    size_t cellBytes_ = 1, setBytes_ = 0, keyBytes_ = 0, words_ = 1;
    bool asList_ = false;
    uint32_t size_ = 0;
    ChunkedColumn<uint8_t> arena_;
    std::vector<uint32_t> slots_;  // tag << kNodeBits | node + 1, 0 = empty
    std::vector<uint8_t> key_;     // the packed key being looked up
};

}  // namespace sq::solver
