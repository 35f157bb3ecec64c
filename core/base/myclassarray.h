#pragma once
// A growable array of pointers to objects with a virtual destructor; when it owns them, clear()
// deletes them. Grows like myarray.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/base/myarray.h"

template <typename T>
class myclassarray {
public:
    explicit myclassarray(bool owns = true) {
        init();
        owns_ = owns;
    }
    myclassarray(const myclassarray&) = delete;
    myclassarray& operator=(const myclassarray&) = delete;
    virtual ~myclassarray() { clear(); }

    // Starts over empty and owning; storage held so far is cleared first.
    void init() {
        if (data_ != nullptr) clear();
        data_ = nullptr;
        step_ = myarray_storage::default_step;
        count_ = 0;
        capacity_ = 0;
        owns_ = true;
    }

    bool get(std::uint32_t i, T** out) const {
        if (i >= count_ || out == nullptr) return false;
        *out = data_[i];
        return true;
    }

    bool append(T* const* src, std::uint32_t n) {
        if (n == 0 || src == nullptr) return false;
        myarray_storage::staged_source<T*> from(src, n, data_, capacity_);
        if (!myarray_storage::reserve(data_, capacity_, count_, n, step_)) return false;
        std::memcpy(static_cast<void*>(data_ + count_), from.get(), std::size_t{n} * sizeof(T*));
        count_ += n;
        return true;
    }

    void clear() {
        static_assert(std::has_virtual_destructor_v<T>, "owned elements are deleted through their base");
        if (capacity_ == 0) return;
        if (owns_) {
            for (std::uint32_t k = 0; k < count_; ++k) delete data_[k];
        }
        the_vm.free(data_);
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    // Puts p in slot i (which must exist) without deleting what the slot held; the caller has
    // taken that over or freed it.
    bool set(std::uint32_t i, T* p) {
        if (i >= count_) return false;
        data_[i] = p;
        return true;
    }

    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return capacity_; }
    bool owns() const { return owns_; }

protected:
    T** data_ = nullptr;
    std::uint32_t step_ = myarray_storage::default_step;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    bool owns_ = true;
};
