#pragma once
// An ordered list indexed from 1, as the drawing's lists of shapes and of undo
// snapshots are: items are appended, inserted before a position or removed by
// position. A bad position raises the subscript error (9) rather than touching
// memory.
#include "platform/rt/RuntimeError.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template <class T>
class Collection {
public:
    Collection() = default;
    Collection(std::initializer_list<T> items) : items_(items) {}

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    const T& Item(int i) const { return items_[index(i)]; }
    T& Item(int i) { return items_[index(i)]; }
    const T& operator()(int i) const { return Item(i); }

    void Add(T item) { items_.push_back(std::move(item)); }
    // Inserted before position `before`, which it then holds; Count() + 1 appends.
    void AddBefore(T item, int before)
    {
        if (before < 1 || before > Count() + 1) throw platform::RuntimeError(platform::err::Subscript);
        items_.insert(items_.begin() + (before - 1), std::move(item));
    }
    void Remove(int i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index(i))); }
    // Drops the first n items at once (all of them when there are fewer).
    void RemoveFirst(int n)
    {
        items_.erase(items_.begin(), items_.begin() + std::clamp<std::ptrdiff_t>(n, 0, Count()));
    }
    // Keeps the first n items, dropping those after them.
    void Truncate(int n)
    {
        if (n < Count()) items_.resize(static_cast<std::size_t>(std::max(n, 0)));
    }
    void Clear() { items_.clear(); }

    // Position of the first item equal to v (for shared pointers: the same
    // object), or 0 when there is none.
    template <class U>
    int IndexOf(const U& v) const
    {
        const auto it = std::find(items_.begin(), items_.end(), v);
        return it == items_.end() ? 0 : static_cast<int>(it - items_.begin()) + 1;
    }
    template <class U>
    bool Contains(const U& v) const { return IndexOf(v) != 0; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    const std::vector<T>& vector() const { return items_; }

    bool operator==(const Collection&) const = default;

private:
    std::size_t index(int i) const
    {
        if (i < 1 || i > Count()) throw platform::RuntimeError(platform::err::Subscript);
        return static_cast<std::size_t>(i - 1);
    }

    std::vector<T> items_;
};
