// A sparse map from cells to weak handles that enumerates in the order the game's two-level maps do: columns in
// the order each x was first written, and within a column the rows in the order each y was first written.
// A key, once written, stays; it may hold nothing. Lookups are one hash probe and allocate nothing.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/handle.h"

namespace sq {

template <class T>
class GridMap {
public:
    // The stored handle (possibly empty or dead), or null when the cell was never written.
    const Handle<T>* Find(Int2 cell) const {
        auto it = cells_.find(cell);
        return it == cells_.end() ? nullptr : &it->second;
    }
    // The live object at a cell, or null.
    T* Get(Int2 cell) const {
        const Handle<T>* h = Find(cell);
        return h ? h->Get() : nullptr;
    }
    bool HasColumn(int32_t x) const { return columnOf_.count(x) > 0; }

    void Set(Int2 cell, T* value) {
        auto it = cells_.find(cell);
        if (it != cells_.end()) {
            it->second = Handle<T>(value);
            return;
        }
        auto col = columnOf_.find(cell.x);
        if (col == columnOf_.end()) {
            col = columnOf_.emplace(cell.x, uint32_t(columns_.size())).first;
            columns_.push_back({cell.x, {}});
        }
        columns_[col->second].ys.push_back(cell.y);
        cells_.emplace(cell, Handle<T>(value));
    }
    // Keeps the key, holding nothing.
    void Empty(Int2 cell) {
        auto it = cells_.find(cell);
        if (it != cells_.end()) it->second.Reset();
    }

    // Calls f(T&) for every live entry, in enumeration order.
    template <class F>
    void Enumerate(F&& f) const {
        for (const Column& column : columns_)
            for (int32_t y : column.ys) {
                auto it = cells_.find(Int2{column.x, y});
                if (T* t = it->second.Get()) f(*t);
            }
    }

    void Clear() {
        columns_.clear();
        columnOf_.clear();
        cells_.clear();
    }
    size_t KeyCount() const { return cells_.size(); }

private:
    struct Column {
        int32_t x;
        std::vector<int32_t> ys;
    };
    std::vector<Column> columns_;
    std::unordered_map<int32_t, uint32_t> columnOf_;
    std::unordered_map<Int2, Handle<T>, Int2Hash> cells_;
};

}  // namespace sq
