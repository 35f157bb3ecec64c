#pragma once
// The core's growable 8-bit string. Bytes are arbitrary (ANSI text, QVF text); length counts
// bytes. Memory comes from the_vm, so growth either succeeds or throws fail_out_of_memory.

#include <cstdint>
#include <cstring>

#include "core/base/myobj.h"

class mystring : public myhash {
public:
    mystring() = default;
    mystring(const char* text);  // NOLINT: implicit on purpose, strings are built from literals
    mystring(const mystring& other);
    ~mystring() override {
        if (data_ != nullptr) free_buffer();
    }

    // For an empty string a shared "" (never null). Otherwise terminates the bytes in place and
    // cuts length at the first 0 byte, so an embedded 0 shortens the string.
    const char* c_str();

    void clear();
    // Empties the string but keeps its buffer, for a string refilled again and again.
    void empty_keeping_buffer() {
        length_ = 0;
        hash_valid_ = false;
    }
    // Makes room for length() + n bytes.
    bool reserve(std::uint32_t n);

    bool assign(const char* buffer, std::uint32_t n);
    bool assign(const char* text);
    mystring& operator=(const char* text);
    mystring& operator=(const mystring& other) {
        // Frozen bytes taken by a string with no buffer of its own, as settings copied from the
        // built-in ones are: no call.
        if (other.shared_ && (data_ == nullptr || shared_)) {
            point_at_frozen(other);
            return *this;
        }
        return copy_from(other);
    }

    // The appends put bytes that fit the buffer in place without a call: writers append a few
    // bytes at a time, hundreds of times an equation, and the call cost more than the copy.
    // (memmove: the bytes may come from this very string. Frozen bytes have no room, but a shared
    // string emptied keeping its buffer would seem to.)
    bool append(const char* buffer, std::uint32_t n) {
        if (buffer != nullptr && data_ != nullptr && n <= capacity_ - length_ && !shared_) {
            std::memmove(data_ + length_, buffer, n);
            length_ += n;
            hash_valid_ = false;
            return true;
        }
        return append_growing(buffer, n);
    }
    bool append(const mystring& other) { return append(other.data_, other.length_); }
    bool append(const char* text) {
        if (text == nullptr) return true;
        const std::size_t n = std::strlen(text);
        if (data_ != nullptr && n <= capacity_ - length_ && !shared_) {
            std::memmove(data_ + length_, text, n);
            length_ += static_cast<std::uint32_t>(n);
            hash_valid_ = false;
            return true;
        }
        return append_text_growing(text);
    }
    bool append(char c) {
        if (data_ != nullptr && length_ < capacity_ && !shared_) {
            data_[length_++] = c;
            hash_valid_ = false;
            return true;
        }
        return append_growing(&c, 1);
    }
    mystring& operator+=(char c);
    mystring& operator+=(const char* text);
    bool append_int(int value);
    bool append_uint(unsigned value);

    // Byte i, or 0 when i is out of range.
    char char_at(std::uint32_t i) const;
    char at(std::uint32_t i) const { return char_at(i); }
    bool set_char_at(std::uint32_t i, char c);
    // Overwrites bytes i..i+n-1, growing the string when they run past its end.
    bool write_at(std::uint32_t i, const char* buffer, std::uint32_t n);
    bool insert(std::uint32_t i, const char* text);
    // out = bytes from..min(to, length())-1; empty unless from < to.
    void substring(std::uint32_t from, std::uint32_t to, mystring& out) const;
    // First occurrence of the n-byte pattern; pos is its index or -1.
    bool find(const char* pattern, std::uint32_t n, int& pos) const;
    // Lower-cases ASCII bytes only; bytes 0x80-0xFF are left alone.
    void to_lower();
    // Copies min(length(), n) bytes to dst and a 0 byte only when fewer than n were copied.
    void copy_to(char* dst, std::uint32_t n) const;
    // Hands the terminated buffer (free it with the_vm.free) to the caller and leaves the string
    // empty; len is the byte count. Null when the string never had a buffer.
    char* detach(std::uint32_t& len);
    // Makes the bytes shareable: copies of this string (and copies of those) then point at them
    // instead of holding copies of their own, and the first change to a copy gives it bytes of its
    // own. For strings that are never changed or destroyed before the program ends (the built-in
    // tables' names, made once and held for good): the bytes are never freed. Cuts at an embedded
    // 0 byte first, as c_str does.
    void freeze();
    // Whether the bytes are shared ones (this string or the one it was copied from was frozen).
    bool shares_bytes() const { return shared_; }

    bool is_kind_of(const char* class_name) const override;
    bool equals(const myobj* other) const override;
    // h = h * 31 + c over the bytes from last to first, c read as a signed byte; cached.
    std::int32_t hash() const override;

    // The bytes in use; may be null, and is not terminated (c_str terminates).
    const char* data() const { return data_; }
    std::uint32_t length() const { return length_; }
    std::uint32_t capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }

private:
    // The appends' way when the bytes do not fit in place.
    bool append_growing(const char* buffer, std::uint32_t n);
    bool append_text_growing(const char* text);
    void free_buffer();
    // Gives a string that shares its bytes a buffer of its own before they change.
    void own_bytes() {
        if (shared_) copy_shared_bytes();
    }
    void copy_shared_bytes();
    // Takes the frozen bytes of another string, over a string that holds no buffer of its own.
    void point_at_frozen(const mystring& frozen) {
        data_ = frozen.data_;
        length_ = frozen.length_;
        capacity_ = frozen.length_;
        hash_value_ = frozen.hash_value_;
        hash_valid_ = frozen.hash_valid_;
        shared_ = true;
    }
    void share(const mystring& frozen);
    mystring& copy_from(const mystring& other);
    // Offset of p within the buffer when it points into it, else -1: lets append, write_at and
    // insert take their source from this very string even when growth moves the buffer.
    std::int64_t offset_in_buffer(const char* p) const;

    char* data_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t capacity_ = 0;
    mutable std::int32_t hash_value_ = 0;
    mutable bool hash_valid_ = false;
    // data_ points at frozen bytes of another string (capacity_ is then length_, so that nothing
    // finds room in them); never freed, never written.
    bool shared_ = false;
};

int mystring_compare(const mystring& a, const mystring& b);
bool mystring_equal(const mystring& a, const mystring& b);
bool mystring_not_equal(const mystring& a, const mystring& b);
bool mystring_less(const mystring& a, const mystring& b);
bool mystring_greater(const mystring& a, const mystring& b);
// A null text counts as the empty string.
bool mystring_equal_cstr(const mystring& a, const char* text);
bool mystring_not_equal_cstr(const mystring& a, const char* text);

// Class names answered by is_kind_of. Each is built on first use, so static initialisers of other
// units can test kinds safely.
const mystring& myobj_class_name();
const mystring& myhash_class_name();
const mystring& mystring_class_name();
