#pragma once
// A chained hash table from myhash keys to myhash-derived values. Starts with 11 buckets and grows
// to 2n + 1 buckets once the entry count reaches load_factor x buckets. Entries and the bucket
// array come from the_vm; the table may own (delete) its keys and values.

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/base/failure_codes.h"
#include "core/base/myobj.h"
#include "core/base/myvm.h"

template <typename T>
class myclasshashtable {
public:
    static constexpr std::uint32_t initial_bucket_count = 11;
    static constexpr float default_load_factor = 0.75f;

    struct entry {
        std::int32_t hash;  // the key's hash when it was stored
        myhash* key;
        T* value;
        entry* next;
    };

    myclasshashtable(bool owns_keys, bool owns_values) : owns_keys_(owns_keys), owns_values_(owns_values) {
        alloc_buckets(initial_bucket_count, default_load_factor);
    }
    myclasshashtable(const myclasshashtable&) = delete;
    myclasshashtable& operator=(const myclasshashtable&) = delete;
    virtual ~myclasshashtable() {
        clear();
        the_vm.free(buckets_);
    }

    bool find(const myhash* key, T** out) const {
        if (key == nullptr) return false;
        const std::int32_t h = key->hash();
        for (entry* e = buckets_[bucket_of(h)]; e != nullptr; e = e->next) {
            if (e->hash == h && e->key->equals(key)) {
                if (out != nullptr) *out = e->value;
                return true;
            }
        }
        return false;
    }

    // Answers the value the key had before (not deleted: the caller gets it back), or null for a
    // new key. A null key or value is refused and answers null.
    T* put(myhash* key, T* value) {
        if (key == nullptr || value == nullptr) return nullptr;
        const std::int32_t h = key->hash();
        for (entry* e = buckets_[bucket_of(h)]; e != nullptr; e = e->next) {
            if (e->hash == h && e->key->equals(key)) {
                T* previous = e->value;
                e->value = value;
                return previous;
            }
        }
        if (count_ >= threshold_) rehash();
        auto* e = static_cast<entry*>(the_vm.alloc(sizeof(entry)));
        e->hash = h;
        e->key = key;
        e->value = value;
        entry*& head = buckets_[bucket_of(h)];
        e->next = head;
        head = e;
        ++count_;
        return nullptr;
    }

    bool remove(const myhash* key) {
        if (key == nullptr) return false;
        const std::int32_t h = key->hash();
        for (entry** link = &buckets_[bucket_of(h)]; *link != nullptr; link = &(*link)->next) {
            entry* e = *link;
            if (e->hash == h && e->key->equals(key)) {
                *link = e->next;
                --count_;
                release(e);
                return true;
            }
        }
        return false;
    }

    void clear() {
        for (std::uint32_t b = 0; b < bucket_count_; ++b) {
            entry* e = buckets_[b];
            buckets_[b] = nullptr;
            while (e != nullptr) {
                entry* next = e->next;
                release(e);
                e = next;
            }
        }
        count_ = 0;
    }

    std::uint32_t bucket_count() const { return bucket_count_; }
    std::uint32_t count() const { return count_; }
    std::uint32_t threshold() const { return threshold_; }

protected:
    void alloc_buckets(std::uint32_t n, float load) {
        if (n == 0) n = 1;
        entry** fresh = new_bucket_array(n);
        the_vm.free(buckets_);
        buckets_ = fresh;
        bucket_count_ = n;
        load_factor_ = load;
        threshold_ = threshold_for(n);
    }

    void rehash() {
        const std::uint64_t grown = std::uint64_t{bucket_count_} * 2 + 1;
        if (grown > std::numeric_limits<std::uint32_t>::max()) throw fail_out_of_memory;
        const auto n = static_cast<std::uint32_t>(grown);
        entry** fresh = new_bucket_array(n);
        for (std::uint32_t b = bucket_count_; b > 0; --b) {
            entry* e = buckets_[b - 1];
            while (e != nullptr) {
                entry* next = e->next;
                entry*& head = fresh[bucket_index(e->hash, n)];
                e->next = head;
                head = e;
                e = next;
            }
        }
        the_vm.free(buckets_);
        buckets_ = fresh;
        bucket_count_ = n;
        threshold_ = threshold_for(n);
    }

    entry** buckets_ = nullptr;
    std::uint32_t bucket_count_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t threshold_ = 0;
    float load_factor_ = default_load_factor;
    bool owns_keys_;
    bool owns_values_;

private:
    // The sign bit is dropped so that negative hashes still pick a bucket in range.
    static constexpr std::uint32_t hash_bits = 0x7FFFFFFFu;
    static std::uint32_t bucket_index(std::int32_t hash, std::uint32_t n) {
        return (static_cast<std::uint32_t>(hash) & hash_bits) % n;
    }
    std::uint32_t bucket_of(std::int32_t hash) const { return bucket_index(hash, bucket_count_); }

    std::uint32_t threshold_for(std::uint32_t n) const {
        return static_cast<std::uint32_t>(load_factor_ * static_cast<float>(n));
    }

    static entry** new_bucket_array(std::uint32_t n) {
        if (std::uint64_t{n} > std::numeric_limits<std::size_t>::max() / sizeof(entry*)) {
            throw fail_out_of_memory;
        }
        auto** fresh = static_cast<entry**>(the_vm.alloc(std::size_t{n} * sizeof(entry*)));
        std::memset(static_cast<void*>(fresh), 0, std::size_t{n} * sizeof(entry*));
        return fresh;
    }

    // Deletes what the table owns; a key that is its own value is deleted once, as the key.
    void release(entry* e) {
        static_assert(std::is_base_of_v<myhash, T>, "values are hashed objects");
        myhash* value = e->value;
        if (owns_values_ && value != e->key) delete value;
        if (owns_keys_) delete e->key;
        the_vm.free(e);
    }
};
