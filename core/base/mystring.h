#pragma once
// The core's growable 8-bit string. Bytes are arbitrary (ANSI text, QVF text); length counts
// bytes. Memory comes from the_vm, so growth either succeeds or throws fail_out_of_memory.

#include <cstdint>

#include "core/base/myobj.h"

class mystring : public myhash {
public:
    mystring() = default;
    mystring(const char* text);  // NOLINT: implicit on purpose, strings are built from literals
    mystring(const mystring& other);
    ~mystring() override;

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
    mystring& operator=(const mystring& other);

    bool append(const char* buffer, std::uint32_t n);
    bool append(const mystring& other);
    bool append(const char* text);
    bool append(char c);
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
    void free_buffer();
    // Offset of p within the buffer when it points into it, else -1: lets append, write_at and
    // insert take their source from this very string even when growth moves the buffer.
    std::int64_t offset_in_buffer(const char* p) const;

    char* data_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t capacity_ = 0;
    mutable std::int32_t hash_value_ = 0;
    mutable bool hash_valid_ = false;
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
