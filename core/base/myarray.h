#pragma once
// A growable array of small values (mostly pointers) whose storage comes from the_vm. It grows by
// `step` elements while small and geometrically beyond, and always keeps one slot spare. An
// optional release callback is called with the address of each element's slot whenever the array
// lets go of an element.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/base/failure_codes.h"
#include "core/base/myvm.h"

namespace myarray_storage {

inline constexpr std::uint32_t default_step = 5;
// Past this capacity an array grows by half its capacity at least, so that appending one element
// at a time copies the storage a logarithmic number of times rather than once every `step`.
inline constexpr std::uint32_t linear_growth_limit = 256;

// Makes room for count + n elements in a block of capacity elements of elem_size bytes; shared by
// myarray and myclassarray. Element counts stay 32-bit, so a growth that cannot be described in
// 32 bits, or whose byte size overflows, throws fail_out_of_memory rather than allocating less.
template <typename T>
bool reserve(T*& data, std::uint32_t& capacity, std::uint32_t count, std::uint32_t n, std::uint32_t step) {
    if (n == 0) return false;
    if (std::uint64_t{count} + n < capacity) return true;
    constexpr std::uint64_t max_count = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t grown = std::uint64_t{step} * ((std::uint64_t{capacity} + step + n) / step) + 1;
    if (grown > max_count || grown > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
        throw fail_out_of_memory;
    }
    if (capacity >= linear_growth_limit) {
        const std::uint64_t half_more = std::uint64_t{capacity} + capacity / 2;
        const std::uint64_t limit =
            std::min<std::uint64_t>(max_count, std::numeric_limits<std::size_t>::max() / sizeof(T));
        grown = std::min(std::max(grown, half_more), limit);
    }
    const std::size_t bytes = static_cast<std::size_t>(grown) * sizeof(T);
    void* block = data != nullptr ? the_vm.realloc(data, bytes) : the_vm.alloc(bytes);
    if (block == nullptr) return false;
    data = static_cast<T*>(block);
    capacity = static_cast<std::uint32_t>(grown);
    return true;
}

// Holds a private copy of a source range when it lies inside the array's own storage, which a
// growth may move or an insertion may shift.
template <typename T>
class staged_source {
public:
    staged_source(const T* src, std::uint32_t n, const T* storage, std::uint32_t capacity) : src_(src) {
        const auto at = reinterpret_cast<std::uintptr_t>(src);
        const auto start = reinterpret_cast<std::uintptr_t>(storage);
        if (storage != nullptr && at >= start && at < start + std::uint64_t{capacity} * sizeof(T)) {
            copy_ = static_cast<T*>(the_vm.alloc(std::size_t{n} * sizeof(T)));
            std::memcpy(static_cast<void*>(copy_), src, std::size_t{n} * sizeof(T));
            src_ = copy_;
        }
    }
    staged_source(const staged_source&) = delete;
    staged_source& operator=(const staged_source&) = delete;
    ~staged_source() { the_vm.free(copy_); }
    const T* get() const { return src_; }

private:
    const T* src_;
    T* copy_ = nullptr;
};

}  // namespace myarray_storage

template <typename T>
class myarray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    using release_fn = void (*)(void* slot);

    explicit myarray(release_fn free_element = nullptr) { init(free_element); }
    myarray(const myarray&) = delete;
    myarray& operator=(const myarray&) = delete;
    virtual ~myarray() { clear(); }

    // Starts over empty with a new callback; storage held so far is cleared first.
    void init(release_fn free_element) {
        if (data_ != nullptr) clear();
        data_ = nullptr;
        sorted_ = false;
        step_ = myarray_storage::default_step;
        count_ = 0;
        capacity_ = 0;
        free_element_ = free_element;
    }

    // Room for count() + n elements with one slot to spare; false for n = 0.
    bool reserve(std::uint32_t n) { return myarray_storage::reserve(data_, capacity_, count_, n, step_); }

    virtual bool set(std::uint32_t i, const T* src) {
        if (i >= count_ || src == nullptr) return false;
        std::memcpy(static_cast<void*>(data_ + i), src, sizeof(T));
        sorted_ = false;
        return true;
    }

    // Overwrites elements i..i+n-1 in place, growing the array when the range runs past the end;
    // elements after the range do not move and nothing is released (as with set).
    virtual bool write(std::uint32_t i, const T* src, std::uint32_t n) {
        if (i >= count_ || n == 0 || src == nullptr) return false;
        const std::uint64_t end = std::uint64_t{i} + n;
        myarray_storage::staged_source<T> from(src, n, data_, capacity_);
        if (end > count_ && !reserve(static_cast<std::uint32_t>(end - count_))) return false;
        std::memcpy(static_cast<void*>(data_ + i), from.get(), std::size_t{n} * sizeof(T));
        if (end > count_) count_ = static_cast<std::uint32_t>(end);
        sorted_ = false;
        return true;
    }

    virtual bool append(const T* src, std::uint32_t n) {
        if (n == 0 || src == nullptr) return false;
        myarray_storage::staged_source<T> from(src, n, data_, capacity_);
        if (!reserve(n)) return false;
        std::memcpy(static_cast<void*>(data_ + count_), from.get(), std::size_t{n} * sizeof(T));
        count_ += n;
        sorted_ = false;
        return true;
    }

    bool append_null(std::uint32_t n) {
        if (!reserve(n)) return false;
        std::memset(static_cast<void*>(data_ + count_), 0, std::size_t{n} * sizeof(T));
        count_ += n;
        return true;
    }

    // Never appends: i must name an existing element.
    virtual bool insert(std::uint32_t i, const T* src, std::uint32_t n) {
        if (i >= count_ || n == 0 || src == nullptr) return false;
        myarray_storage::staged_source<T> from(src, n, data_, capacity_);
        if (!reserve(n)) return false;
        std::memmove(static_cast<void*>(data_ + i + n), data_ + i, std::size_t{count_ - i} * sizeof(T));
        std::memcpy(static_cast<void*>(data_ + i), from.get(), std::size_t{n} * sizeof(T));
        count_ += n;
        sorted_ = false;
        return true;
    }

    // Overwrites n elements from i, releasing the existing ones that are overwritten; the part
    // that runs past the end extends the array.
    virtual bool replace(std::uint32_t i, const T* src, std::uint32_t n) {
        if (i >= count_ || n == 0 || src == nullptr) return false;
        const std::uint64_t end = std::uint64_t{i} + n;
        const std::uint32_t overhang = end > count_ ? static_cast<std::uint32_t>(end - count_) : 0;
        myarray_storage::staged_source<T> from(src, n, data_, capacity_);
        if (overhang > 0 && !reserve(overhang)) return false;
        if (free_element_ != nullptr) {
            for (std::uint32_t k = 0; k < n - overhang; ++k) free_element_(data_ + i + k);
        }
        std::memcpy(static_cast<void*>(data_ + i), from.get(), std::size_t{n} * sizeof(T));
        count_ += overhang;
        sorted_ = false;
        return true;
    }

    // Removes up to n elements from i (cut at the end), releasing each.
    virtual bool remove(std::uint32_t i, std::uint32_t n) {
        if (i >= count_ || n == 0) return false;
        if (n > count_ - i) n = count_ - i;
        if (free_element_ != nullptr) {
            for (std::uint32_t k = 0; k < n; ++k) free_element_(data_ + i + k);
        }
        std::memmove(static_cast<void*>(data_ + i), data_ + i + n, std::size_t{count_ - i - n} * sizeof(T));
        count_ -= n;
        return true;
    }

    virtual bool get(std::uint32_t i, T* out) const {
        if (i >= count_ || out == nullptr) return false;
        std::memcpy(static_cast<void*>(out), data_ + i, sizeof(T));
        return true;
    }

    // Byte-wise over the whole element, as memcmp: for pointers this is not numeric order, but it
    // is a consistent order, which is all sort() needs.
    virtual int compare(const T* a, const T* b) const {
        const int d = std::memcmp(a, b, sizeof(T));
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }

    void clear() {
        if (capacity_ == 0) return;
        if (free_element_ != nullptr && data_ != nullptr) {
            for (std::uint32_t k = 0; k < count_; ++k) free_element_(data_ + k);
        }
        the_vm.free(data_);
        data_ = nullptr;
        capacity_ = 0;
        count_ = 0;
        sorted_ = false;
    }

    // Heap sort into ascending order of compare().
    bool sort() {
        if (count_ == 0) return false;
        if (count_ > 1 && !sorted_) {
            for (std::uint32_t start = count_ / 2; start > 0; --start) sift_down(start - 1, count_);
            for (std::uint32_t end = count_ - 1; end > 0; --end) {
                swap(0, end);
                sift_down(0, end);
            }
        }
        sorted_ = true;
        return true;
    }

    bool swap(std::uint32_t i, std::uint32_t j) {
        T a, b;
        if (!get(i, &a) || !get(j, &b)) return false;
        return set(i, &b) && set(j, &a);
    }

    int compare_at(std::uint32_t i, std::uint32_t j) const {
        T a, b;
        if (!get(i, &a) || !get(j, &b)) return 0;
        return compare(&a, &b);
    }

    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t step() const { return step_; }
    bool is_sorted() const { return sorted_; }
    T* data() { return data_; }
    const T* data() const { return data_; }

protected:
    T* data_ = nullptr;
    bool sorted_ = false;
    std::uint32_t step_ = myarray_storage::default_step;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    release_fn free_element_ = nullptr;

private:
    // Sifts element root down within [0, end): a child is taken while the parent compares less.
    void sift_down(std::uint32_t root, std::uint32_t end) {
        for (;;) {
            const std::uint64_t left = std::uint64_t{root} * 2 + 1;
            if (left >= end) return;
            auto child = static_cast<std::uint32_t>(left);
            if (child + 1 < end && compare_at(child, child + 1) < 0) ++child;
            if (compare_at(root, child) >= 0) return;
            swap(root, child);
            root = child;
        }
    }
};
