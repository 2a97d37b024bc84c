// A sparse map from cells to weak handles that enumerates in the order the game's two-level maps do: columns in
// the order each x was first written, and within a column the rows in the order each y was first written.
// A key, once written, stays; it may hold nothing. Entries live in one array in the order written, each linked to
// the next of its column, found through an open-addressing index: lookups are one probe sequence, and once the
// map has room (Reserve) writing a new key allocates nothing.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/handle.h"

namespace sq {

template <class T>
class GridMap {
public:
    // The stored handle (possibly empty or dead), or null when the cell was never written.
    const Handle<T>* Find(Int2 cell) const {
        const int32_t i = Lookup(cell);
        return i < 0 ? nullptr : &entries_[size_t(i)].value;
    }
    // The live object at a cell, or null.
    T* Get(Int2 cell) const {
        const Handle<T>* h = Find(cell);
        return h ? h->Get() : nullptr;
    }
    bool HasColumn(int32_t x) const { return ColumnOf(x) >= 0; }

    void Set(Int2 cell, T* value) {
        if (const int32_t i = Lookup(cell); i >= 0) {
            entries_[size_t(i)].value = Handle<T>(value);
            return;
        }
        if (2 * (entries_.size() + 1) > slots_.size()) Reserve(entries_.empty() ? 8 : 2 * entries_.size());
        int32_t col = ColumnOf(cell.x);
        if (col < 0) {
            col = int32_t(columns_.size());
            columns_.push_back({cell.x, -1, -1});
        }
        const int32_t e = int32_t(entries_.size());
        entries_.push_back({cell, Handle<T>(value), -1});
        Column& c = columns_[size_t(col)];
        if (c.tail < 0) c.head = e;
        else entries_[size_t(c.tail)].next = e;
        c.tail = e;
        Place(e);
    }
    // Keeps the key, holding nothing.
    void Empty(Int2 cell) {
        if (const int32_t i = Lookup(cell); i >= 0) entries_[size_t(i)].value.Reset();
    }

    // Room for this many keys without allocating.
    void Reserve(size_t keys) {
        entries_.reserve(keys);
        if (2 * keys <= slots_.size()) return;
        size_t want = 16;
        while (want < 2 * keys) want *= 2;
        slots_.assign(want, -1);
        for (size_t e = 0; e < entries_.size(); ++e) Place(int32_t(e));
    }

    // Calls f(T&) for every live entry, in enumeration order.
    template <class F>
    void Enumerate(F&& f) const {
        for (size_t c = 0; c < columns_.size(); ++c)
            for (int32_t e = columns_[c].head; e >= 0;) {
                const Entry& entry = entries_[size_t(e)];
                e = entry.next;
                if (T* t = entry.value.Get()) f(*t);
            }
    }

    // Forgets every key; the room stays.
    void Clear() {
        columns_.clear();
        entries_.clear();
        std::fill(slots_.begin(), slots_.end(), -1);
    }
    size_t KeyCount() const { return entries_.size(); }

private:
    struct Entry {
        Int2 cell;
        Handle<T> value;
        int32_t next;  // the next entry of the same column, or -1
    };
    struct Column {
        int32_t x;
        int32_t head, tail;
    };

    static size_t Hash(Int2 c) {
        uint64_t h = (uint64_t(uint32_t(c.x)) << 32 | uint32_t(c.y)) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }
    int32_t Lookup(Int2 cell) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t s = Hash(cell) & mask;; s = (s + 1) & mask) {
            const int32_t e = slots_[s];
            if (e < 0) return -1;
            if (entries_[size_t(e)].cell == cell) return e;
        }
    }
    void Place(int32_t e) {
        const size_t mask = slots_.size() - 1;
        size_t s = Hash(entries_[size_t(e)].cell) & mask;
        while (slots_[s] >= 0) s = (s + 1) & mask;
        slots_[s] = e;
    }
    int32_t ColumnOf(int32_t x) const {
        // Boards are at most a few hundred columns wide, and columns are only looked for when a key is new.
        for (size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].x == x) return int32_t(c);
        return -1;
    }

    std::vector<Column> columns_;
    std::vector<Entry> entries_;
    std::vector<int32_t> slots_;
};

}  // namespace sq
