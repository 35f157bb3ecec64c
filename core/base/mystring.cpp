#include "core/base/mystring.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/base/failure_codes.h"
#include "core/base/myvm.h"

namespace {

// Strings grow in whole steps, and always by at least one step beyond the shortfall. Past
// linear_growth_limit a string grows by half its capacity at least, so that building a long string
// byte by byte copies it a logarithmic number of times rather than once every 32 bytes.
constexpr std::uint64_t growth_step = 32;
constexpr std::uint64_t linear_growth_limit = 4096;
constexpr std::uint64_t max_capacity = std::numeric_limits<std::uint32_t>::max();

const char empty_text[] = "";

constexpr std::int32_t hash_multiplier = 31;

std::uint32_t checked_length(const char* text) {
    const std::size_t n = std::strlen(text);
    if (n > max_capacity) throw fail_out_of_memory;
    return static_cast<std::uint32_t>(n);
}

// Most strings are short names and numbers that fit one growth step, and an equation made and
// dropped makes and drops some hundred of them: each thread keeps a few such blocks freed, for the
// next short string to take instead of going to the heap.
constexpr std::size_t short_block_bytes = growth_step + 1;
constexpr std::size_t kept_short_blocks = 512;

// Plain data, so that it is there for strings destroyed after the thread's other objects (static
// strings at exit): once closed, blocks go straight back to the heap.
struct short_blocks {
    void* blocks[kept_short_blocks];
    std::size_t count;
    bool drain_registered;
    bool closed;
};
constinit thread_local short_blocks spare_short_blocks{};

void drain_short_blocks() {
    short_blocks& spare = spare_short_blocks;
    while (spare.count > 0) the_vm.free(spare.blocks[--spare.count]);
    spare.closed = true;
}

// Made on the first block kept, so that the thread lets its blocks go when it ends.
struct short_blocks_drain {
    short_blocks_drain() = default;
    short_blocks_drain(const short_blocks_drain&) = delete;
    short_blocks_drain& operator=(const short_blocks_drain&) = delete;
    ~short_blocks_drain() { drain_short_blocks(); }
};

void* take_short_block() {
    short_blocks& spare = spare_short_blocks;
    return spare.count > 0 ? spare.blocks[--spare.count] : the_vm.alloc(short_block_bytes);
}

void give_back_short_block(void* block) {
    short_blocks& spare = spare_short_blocks;
    if (spare.closed || spare.count == kept_short_blocks) {
        the_vm.free(block);
        return;
    }
    if (!spare.drain_registered) {
        spare.drain_registered = true;
        thread_local short_blocks_drain drain;
        static_cast<void>(drain);
    }
    spare.blocks[spare.count++] = block;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

mystring::mystring(const char* text) {
    if (text != nullptr) append(text, checked_length(text));
}

mystring::mystring(const mystring& other) : myhash() {
    if (other.shared_) {
        share(other);
    } else {
        append(other.data_, other.length_);
    }
}

void mystring::free_buffer() {
    if (shared_) {
        shared_ = false;
    } else if (data_ == nullptr) {
        return;
    } else if (capacity_ == growth_step) {
        give_back_short_block(data_);
    } else {
        the_vm.free(data_);
    }
    data_ = nullptr;
}

void mystring::share(const mystring& frozen) {
    free_buffer();
    point_at_frozen(frozen);
}

void mystring::copy_shared_bytes() {
    const char* text = data_;
    const std::uint32_t n = length_;
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    shared_ = false;
    append(text, n);
}

void mystring::freeze() {
    if (shared_ || data_ == nullptr || length_ == 0) return;
    c_str();
    if (length_ == 0) return;
    capacity_ = length_;
    shared_ = true;
    // Frozen strings are read by every thread; their hash is worked out now so that none writes it later.
    hash();
}

std::int64_t mystring::offset_in_buffer(const char* p) const {
    if (data_ == nullptr || p == nullptr) return -1;
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if (at < start || at > start + capacity_) return -1;
    return static_cast<std::int64_t>(at - start);
}

const char* mystring::c_str() {
    if (length_ == 0 || data_ == nullptr) return empty_text;
    // Frozen bytes are terminated and hold no 0 byte.
    if (shared_) return data_;
    data_[length_] = '\0';
    const auto cut = static_cast<std::uint32_t>(std::strlen(data_));
    if (cut < length_) {
        length_ = cut;
        hash_valid_ = false;
    }
    return data_;
}

void mystring::clear() {
    free_buffer();
    length_ = 0;
    capacity_ = 0;
    hash_valid_ = false;
}

bool mystring::reserve(std::uint32_t n) {
    own_bytes();
    const std::uint64_t needed = std::uint64_t{length_} + n;
    if (capacity_ >= needed) return true;
    const std::uint64_t shortfall = needed - capacity_;
    std::uint64_t grown_capacity = capacity_ + growth_step * (shortfall / growth_step + 1);
    // A capacity the length field cannot describe would leave the string smaller than asked.
    if (grown_capacity > max_capacity) throw fail_out_of_memory;
    if (capacity_ >= linear_growth_limit) {
        const std::uint64_t half_more = (capacity_ + capacity_ / 2 + growth_step - 1) / growth_step * growth_step;
        grown_capacity = std::min(std::max(grown_capacity, half_more), max_capacity);
    }
    const std::size_t bytes = static_cast<std::size_t>(grown_capacity) + 1;
    void* block = data_ != nullptr             ? the_vm.realloc(data_, bytes)
                  : bytes == short_block_bytes ? take_short_block()
                                               : the_vm.alloc(bytes);
    if (block == nullptr) return false;
    // The room is left as it comes: every byte within the length is written before it counts, and
    // zeroing kilobytes of room each time a writer makes some cost more than the writing.
    data_ = static_cast<char*>(block);
    capacity_ = static_cast<std::uint32_t>(grown_capacity);
    return true;
}

bool mystring::assign(const char* buffer, std::uint32_t n) {
    if (buffer == nullptr || n == 0) {
        clear();
        return true;
    }
    if (shared_) {
        // Frozen bytes stay where they are (buffer may point into them): a buffer of its own.
        data_ = nullptr;
        capacity_ = 0;
        shared_ = false;
    }
    if (data_ != nullptr && n <= capacity_) {
        // The buffer there is holds it: strings take each other's places in tables all the time,
        // and a fresh block for each cost more than the copy. memmove: buffer may point into it.
        std::memmove(data_, buffer, n);
        length_ = n;
        hash_valid_ = false;
        return true;
    }
    // Without a buffer, buffer cannot point into this string.
    if (data_ == nullptr) {
        length_ = 0;
        hash_valid_ = false;
        return append(buffer, n);
    }
    // Built aside first: buffer may point into this string.
    mystring fresh;
    if (!fresh.append(buffer, n)) return false;
    clear();
    data_ = fresh.data_;
    length_ = fresh.length_;
    capacity_ = fresh.capacity_;
    fresh.data_ = nullptr;
    return true;
}

bool mystring::assign(const char* text) {
    if (text == nullptr) {
        clear();
        return true;
    }
    return assign(text, checked_length(text));
}

mystring& mystring::operator=(const char* text) {
    assign(text);
    return *this;
}

mystring& mystring::copy_from(const mystring& other) {
    if (&other == this) return *this;
    if (other.shared_) {
        share(other);
        return *this;
    }
    assign(other.data_, other.length_);
    return *this;
}

bool mystring::append_growing(const char* buffer, std::uint32_t n) {
    if (buffer == nullptr || n == 0) return true;
    if (data_ == nullptr && capacity_ == 0 && n < growth_step) {
        // The first bytes of a string that fit one step, as reserve would place them: most strings
        // are short names copied from tables, and the general way cost more than the copy.
        void* block = take_short_block();
        if (block == nullptr) return false;
        data_ = static_cast<char*>(block);
        std::memset(data_, 0, short_block_bytes);
        std::memcpy(data_, buffer, n);
        capacity_ = static_cast<std::uint32_t>(growth_step);
        length_ = n;
        hash_valid_ = false;
        return true;
    }
    const std::int64_t offset = offset_in_buffer(buffer);
    if (!reserve(n)) return false;
    const char* src = offset >= 0 ? data_ + offset : buffer;
    std::memmove(data_ + length_, src, n);
    length_ += n;
    hash_valid_ = false;
    return true;
}

bool mystring::append_text_growing(const char* text) { return append_growing(text, checked_length(text)); }

mystring& mystring::operator+=(char c) {
    append(c);
    return *this;
}

mystring& mystring::operator+=(const char* text) {
    append(text);
    return *this;
}

bool mystring::append_int(int value) {
    char text[std::numeric_limits<int>::digits10 + 3];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return append(text, static_cast<std::uint32_t>(result.ptr - text));
}

bool mystring::append_uint(unsigned value) {
    char text[std::numeric_limits<unsigned>::digits10 + 2];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return append(text, static_cast<std::uint32_t>(result.ptr - text));
}

char mystring::char_at(std::uint32_t i) const {
    if (data_ == nullptr || i >= length_) return '\0';
    return data_[i];
}

bool mystring::set_char_at(std::uint32_t i, char c) {
    if (data_ == nullptr || i >= length_) return false;
    own_bytes();
    data_[i] = c;
    hash_valid_ = false;
    return true;
}

bool mystring::write_at(std::uint32_t i, const char* buffer, std::uint32_t n) {
    if (buffer == nullptr || n == 0) return false;
    const std::uint64_t end = std::uint64_t{i} + n;
    if (end > max_capacity) throw fail_out_of_memory;
    const std::int64_t offset = offset_in_buffer(buffer);
    own_bytes();
    if (end > length_ && !reserve(static_cast<std::uint32_t>(end - length_))) return false;
    const char* src = offset >= 0 ? data_ + offset : buffer;
    // The gap between the end and i reads as zero bytes, whatever the room held before.
    if (i > length_) std::memset(data_ + length_, 0, i - length_);
    std::memmove(data_ + i, src, n);
    if (end > length_) length_ = static_cast<std::uint32_t>(end);
    hash_valid_ = false;
    return true;
}

bool mystring::insert(std::uint32_t i, const char* text) {
    if (text == nullptr || i > length_) return false;
    if (offset_in_buffer(text) >= 0) {
        // The text would move under our feet; insert a copy instead.
        const mystring copy(text);
        return insert(i, copy.data_ != nullptr ? copy.data_ : empty_text);
    }
    const std::uint32_t n = checked_length(text);
    if (!reserve(n)) return false;
    if (n > 0) {
        std::memmove(data_ + i + n, data_ + i, length_ - i);
        std::memcpy(data_ + i, text, n);
        length_ += n;
        hash_valid_ = false;
    }
    c_str();
    return true;
}

void mystring::substring(std::uint32_t from, std::uint32_t to, mystring& out) const {
    if (&out == this) {
        mystring part;
        substring(from, to, part);
        out = part;
        return;
    }
    out.clear();
    if (from >= to) return;
    const std::uint32_t end = std::min(to, length_);
    for (std::uint32_t k = from; k < end; ++k) out.append(data_[k]);
}

bool mystring::find(const char* pattern, std::uint32_t n, int& pos) const {
    pos = -1;
    if (pattern == nullptr || n == 0 || length_ == 0 || n > length_) return false;

    // Knuth-Morris-Pratt: fail[k] is where to resume in the pattern after a mismatch at k.
    auto* fail = static_cast<std::int32_t*>(the_vm.alloc(std::size_t{n} * sizeof(std::int32_t)));
    fail[0] = -1;
    std::int64_t border = 0;
    for (std::uint32_t k = 1; k < n; ++k, ++border) {
        if (pattern[k] == pattern[border]) {
            fail[k] = fail[border];
        } else {
            fail[k] = static_cast<std::int32_t>(border);
            while (border >= 0 && pattern[k] != pattern[border]) border = fail[border];
        }
    }

    std::uint32_t j = 0;
    std::int64_t k = 0;
    bool found = false;
    while (j < length_) {
        if (pattern[k] == data_[j]) {
            ++j;
            ++k;
            if (k == n) {
                pos = static_cast<int>(j - n);
                found = true;
                break;
            }
        } else {
            k = fail[k];
            if (k < 0) {
                ++j;
                ++k;
            }
        }
    }
    the_vm.free(fail);
    return found;
}

void mystring::to_lower() {
    own_bytes();
    for (std::uint32_t k = 0; k < length_; ++k) data_[k] = ascii_lower(data_[k]);
    hash_valid_ = false;
}

void mystring::copy_to(char* dst, std::uint32_t n) const {
    // n = 0 means no room at all, not even for a terminator.
    if (dst == nullptr || n == 0) return;
    if (length_ == 0 || data_ == nullptr) {
        dst[0] = '\0';
        return;
    }
    const std::uint32_t copied = std::min(length_, n);
    std::memcpy(dst, data_, copied);
    if (copied < n) dst[copied] = '\0';
}

char* mystring::detach(std::uint32_t& len) {
    len = length_;
    if (data_ == nullptr) return nullptr;
    own_bytes();
    data_[length_] = '\0';
    char* buffer = data_;
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    hash_valid_ = false;
    return buffer;
}

bool mystring::is_kind_of(const char* class_name) const {
    return mystring_equal_cstr(mystring_class_name(), class_name) || myhash::is_kind_of(class_name);
}

bool mystring::equals(const myobj* other) const {
    if (other == nullptr || !other->is_kind_of("mystring")) return false;
    const auto* text = dynamic_cast<const mystring*>(other);
    return text != nullptr && mystring_compare(*this, *text) == 0;
}

std::int32_t mystring::hash() const {
    if (!hash_valid_) {
        // Unsigned arithmetic: the hash wraps at 32 bits by design.
        std::uint32_t h = 0;
        for (std::uint32_t k = length_; k > 0; --k) {
            const auto c = static_cast<std::int32_t>(static_cast<signed char>(data_[k - 1]));
            h = h * hash_multiplier + static_cast<std::uint32_t>(c);
        }
        hash_value_ = static_cast<std::int32_t>(h);
        hash_valid_ = true;
    }
    return hash_value_;
}

int mystring_compare(const mystring& a, const mystring& b) {
    const std::uint32_t common = std::min(a.length(), b.length());
    for (std::uint32_t k = 0; k < common; ++k) {
        const auto ca = static_cast<unsigned char>(a.data()[k]);
        const auto cb = static_cast<unsigned char>(b.data()[k]);
        if (ca != cb) return ca > cb ? 1 : -1;
    }
    if (a.length() == b.length()) return 0;
    return a.length() < b.length() ? -1 : 1;
}

bool mystring_equal(const mystring& a, const mystring& b) { return mystring_compare(a, b) == 0; }
bool mystring_not_equal(const mystring& a, const mystring& b) { return mystring_compare(a, b) != 0; }
bool mystring_less(const mystring& a, const mystring& b) { return mystring_compare(a, b) < 0; }
bool mystring_greater(const mystring& a, const mystring& b) { return mystring_compare(a, b) > 0; }

bool mystring_equal_cstr(const mystring& a, const char* text) {
    // Same answer as comparing with a temporary string, without allocating one: class-name tests
    // run through here all the time.
    if (text == nullptr) return a.length() == 0;
    const std::size_t n = std::strlen(text);
    return n == a.length() && (n == 0 || std::memcmp(a.data(), text, n) == 0);
}

bool mystring_not_equal_cstr(const mystring& a, const char* text) { return !mystring_equal_cstr(a, text); }

const mystring& myobj_class_name() {
    static const mystring name("myobj");
    return name;
}

const mystring& myhash_class_name() {
    static const mystring name("myhash");
    return name;
}

const mystring& mystring_class_name() {
    static const mystring name("mystring");
    return name;
}
