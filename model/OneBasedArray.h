#pragma once
// A list indexed from 1, as the point arrays that cross the shape interface
// are. Indices are checked: a bad one raises the subscript error (9) instead of
// touching memory, so a malformed record or node command cannot crash us.
#include "platform/rt/RuntimeError.h"

#include <initializer_list>
#include <vector>

template <class T>
class OneBasedArray {
public:
    OneBasedArray() = default;
    explicit OneBasedArray(int count) { ReDim(count); }
    OneBasedArray(std::initializer_list<T> items) : items_(items) {}

    // Makes the list anew with indices 1 to count, every element a fresh value;
    // a count below 1 leaves it empty.
    void ReDim(int count)
    {
        items_.assign(count > 0 ? static_cast<std::size_t>(count) : 0u, T{});
    }

    // Re-sizes to 1 to count keeping the elements that remain; new ones are fresh.
    void ReDimPreserve(int count)
    {
        items_.resize(count > 0 ? static_cast<std::size_t>(count) : 0u);
    }

    void Erase() { items_.clear(); }

    static constexpr int LBound() { return 1; }
    // The highest index; 0 for an empty list.
    int UBound() const { return static_cast<int>(items_.size()); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    T& operator()(int i) { return items_[index(i)]; }
    const T& operator()(int i) const { return items_[index(i)]; }
    T& operator[](int i) { return items_[index(i)]; }
    const T& operator[](int i) const { return items_[index(i)]; }

    // Element 1 onwards, contiguous, for handing a whole list to a drawing call.
    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    std::vector<T>& vector() { return items_; }
    const std::vector<T>& vector() const { return items_; }

    bool operator==(const OneBasedArray&) const = default;

private:
    std::size_t index(int i) const
    {
        if (i < 1 || i > static_cast<int>(items_.size())) throw platform::RuntimeError(platform::err::Subscript);
        return static_cast<std::size_t>(i - 1);
    }

    std::vector<T> items_;
};
