// GIF: an image of at most 8 bits written as a GIF87a file with one LZW-coded image, and the
// first (or the chosen) image of a GIF file read into an 8-bit image.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "export/raster/dib_bytes.h"
#include "export/raster/dib_gif.h"
#include "export/raster/dib_image.h"

using namespace dib_bytes;

namespace {

// Codes are at most 12 bits wide, so the table holds 4096 entries.
constexpr int k_max_code_bits = 12;
constexpr int k_max_codes = 1 << k_max_code_bits;
// Hash slots for the coder's string table. The index (c << 4) ^ prefix stays below 4096, inside
// the table, for pixels up to 255 and prefixes below 4096.
constexpr int k_hash_size = 5003;
constexpr int k_hash_shift = 4;
// Data sub-blocks are written with at most 254 bytes each, behind a length byte.
constexpr std::size_t k_max_sub_block = 254;
// This is the 6-byte signature plus the 7-byte logical screen descriptor; the image descriptor
// after 0x2C is 9 bytes.
constexpr std::size_t k_screen_descriptor = 13;
constexpr std::size_t k_image_descriptor = 9;

bool fail(CDibImage& image, const char* text) {
    image.SetError(text);
    return false;
}

// Codes packed least-significant bit first into data sub-blocks.
class code_writer {
public:
    // Packs codes least significant bit first: put(5, 3) then put(2, 3) leaves 5 | 2 << 3 = 21 in
    // six bits, and a byte goes out only once eight bits have gathered. finish() must come last,
    // to write the partial byte, the last sub-block and the zero-length terminator.
    explicit code_writer(std::string& out) : out_(out) {}
    void put(int code, int bits) {
        accumulator_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            byte(static_cast<unsigned char>(accumulator_));
            accumulator_ >>= 8;
            count_ -= 8;
        }
    }
    void finish() {
        if (count_ > 0) byte(static_cast<unsigned char>(accumulator_));
        accumulator_ = 0;
        count_ = 0;
        flush();
        out_.push_back('\0');
    }

private:
    void byte(unsigned char b) {
        block_[length_++] = b;
        if (length_ == k_max_sub_block) flush();
    }
    void flush() {
        if (length_ == 0) return;
        out_.push_back(static_cast<char>(length_));
        out_.append(reinterpret_cast<const char*>(block_.data()), length_);
        length_ = 0;
    }
    std::string& out_;
    std::uint32_t accumulator_ = 0;
    int count_ = 0;
    std::array<unsigned char, k_max_sub_block> block_{};
    std::size_t length_ = 0;
};

// The LZW coder: a string table kept as an open-addressing hash of (next pixel, prefix code).
class lzw_encoder {
public:
    // With min_code_size 8, the clear code is 256, the end code 257 and the first free code 258,
    // and codes start 9 bits wide.
    lzw_encoder(int min_code_size, code_writer& out)
        : init_bits_(min_code_size + 1), clear_(1 << min_code_size), out_(out) {
        bits_ = init_bits_;
        max_code_ = (1 << bits_) - 1;
        next_ = clear_ + 2;
        key_.fill(-1);
    }

    // Always opens with a clear code; an empty picture is just clear and end. Each pixel either
    // extends the current string, when (pixel, prefix) is in the table, or sends the prefix's code
    // and starts a new string with that pixel.
    void encode(const std::vector<int>& pixels) {
        emit(clear_);
        if (pixels.empty()) {
            emit(clear_ + 1);
            return;
        }
        int prefix = pixels[0];
        for (std::size_t n = 1; n < pixels.size(); ++n) {
            const int c = pixels[n];
            // The prefix takes the low 12 bits and the pixel the bits above, so each pair gets its
            // own key; -1 marks an empty slot.
            const long key = (static_cast<long>(c) << k_max_code_bits) + prefix;
            int i = (c << k_hash_shift) ^ prefix;
            bool found = false;
            if (key_[i] == key) {
                found = true;
            } else if (key_[i] >= 0) {
                // Collisions probe backwards by 5003 - i, wrapping around, until the key or an
                // empty slot turns up. A missing key leaves i at that empty slot, which is where
                // the new entry goes.
                const int step = i == 0 ? 1 : k_hash_size - i;
                do {
                    i -= step;
                    if (i < 0) i += k_hash_size;
                    if (key_[i] == key) {
                        found = true;
                        break;
                    }
                } while (key_[i] >= 0);
            }
            if (found) {
                prefix = code_[i];
                continue;
            }
            emit(prefix);
            prefix = c;
            if (next_ < k_max_codes) {
                code_[i] = next_++;
                key_[i] = key;
            } else {
                key_.fill(-1);
                next_ = clear_ + 2;
                clear_pending_ = true;
                emit(clear_);
            }
        }
        emit(prefix);
        emit(clear_ + 1);
    }

private:
    void emit(int code) {
        out_.put(code, bits_);
        // The decoder widens its codes when its table reaches the limit: so do we.
        if (clear_pending_) {
            bits_ = init_bits_;
            max_code_ = (1 << bits_) - 1;
            clear_pending_ = false;
        } else if (next_ > max_code_ && bits_ < k_max_code_bits) {
            ++bits_;
            // At 12 bits max_code_ becomes 4096, which next_ never exceeds, so codes stay 12 bits
            // wide.
            max_code_ = bits_ == k_max_code_bits ? k_max_codes : (1 << bits_) - 1;
        }
    }
    const int init_bits_;
    const int clear_;
    code_writer& out_;
    int bits_ = 0;
    int max_code_ = 0;
    int next_ = 0;
    bool clear_pending_ = false;
    std::array<long, k_hash_size> key_{};
    std::array<int, k_hash_size> code_{};
};

// Reads the bytes of data sub-blocks as one stream; a missing byte ends it.
class sub_block_reader {
public:
    // Reads one byte stream across length-prefixed sub-blocks. A zero length ends it for good, and
    // later calls also return false.
    sub_block_reader(std::string_view b, std::size_t at) : b_(b), at_(at) {}
    bool next(unsigned char& out) {
        while (left_ == 0) {
            if (ended_ || at_ >= b_.size()) return false;
            left_ = static_cast<unsigned char>(b_[at_++]);
            if (left_ == 0) {
                ended_ = true;
                return false;
            }
        }
        if (at_ >= b_.size()) return false;
        out = static_cast<unsigned char>(b_[at_++]);
        --left_;
        return true;
    }

private:
    std::string_view b_;
    std::size_t at_;
    std::size_t left_ = 0;
    bool ended_ = false;
};

// The position after a chain of sub-blocks and its terminator; false when the chain runs past the end.
bool skip_sub_blocks(std::string_view b, std::size_t& at) {
    while (at < b.size()) {
        const std::size_t length = static_cast<unsigned char>(b[at++]);
        if (length == 0) return true;
        if (!inside(b.size(), at, length)) return false;
        at += length;
    }
    return false;
}

// Decodes the LZW data at `at` into the image's rows; false for a bad code size or data that ends
// before the picture is whole.
bool decode_lzw(CDibImage& image, std::string_view b, std::size_t at, bool interlaced) {
    // Reads the code-size byte, then codes least significant bit first. Each code is expanded
    // through the prefix and suffix tables onto a stack that is emitted in reverse. Pixels go to
    // rows counted from the top, in interlaced pass order when asked.
    if (at >= b.size()) return false;
    const int min_code_size = static_cast<unsigned char>(b[at++]);
    if (min_code_size < 2 || min_code_size > 9) return false;
    const int clear = 1 << min_code_size;
    const int end = clear + 1;
    int bits = min_code_size + 1;
    int next = clear + 2;
    int limit = 1 << bits;
    std::vector<std::uint16_t> prefix(k_max_codes, 0);
    std::vector<unsigned char> suffix(k_max_codes, 0);
    std::vector<unsigned char> stack;
    stack.reserve(k_max_codes);
    for (int i = 0; i < clear; ++i) suffix[i] = static_cast<unsigned char>(i);

    const int width = image.Width();
    const int height = image.Height();
    int x = 0, row = 0, pass = 0, step = interlaced ? 8 : 1;
    bool done = false;
    auto put_pixel = [&](unsigned char index) {
        if (done) return;
        image.TopRow(row)[x] = index;
        if (++x < width) return;
        x = 0;
        row += step;
        // A pass that runs off the bottom moves to the next one, and a short image can skip
        // passes: at height 3 the rows go 0, then pass 2's row 2, then pass 3's row 1.
        while (interlaced && row >= height && pass < 3) {
            ++pass;
            static constexpr int starts[] = {0, 4, 2, 1};
            static constexpr int steps[] = {8, 8, 4, 2};
            row = starts[pass];
            step = steps[pass];
        }
        // Once every row is filled, further pixels are dropped and the decoding loop ends.
        if (row >= height) done = true;
    };

    sub_block_reader in(b, at);
    std::uint32_t accumulator = 0;
    int count = 0;
    int previous = -1;
    unsigned char first = 0;
    while (!done) {
        while (count < bits) {
            unsigned char byte = 0;
            if (!in.next(byte)) return false;
            accumulator |= static_cast<std::uint32_t>(byte) << count;
            count += 8;
        }
        int code = static_cast<int>(accumulator & ((1u << bits) - 1));
        accumulator >>= bits;
        count -= bits;
        if (code == clear) {
            bits = min_code_size + 1;
            next = clear + 2;
            limit = 1 << bits;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (previous < 0) {
            // The first code after a clear names a pixel; anything else is a bad code.
            first = static_cast<unsigned char>(code < clear ? code : 0);
            put_pixel(first);
            previous = code < clear ? code : 0;
            continue;
        }
        const int incoming = code;
        stack.clear();
        // A code not yet in the table (usually next itself) stands for the previous string plus
        // that string's first pixel. That pixel is pushed first because the stack is read
        // backwards.
        if (code >= next) {
            // The string being defined (or, for a bad code, the previous string) and its first pixel.
            stack.push_back(first);
            code = previous;
        }
        // Walks the prefix chain, pushing suffixes last pixel first, until a root code below
        // clear; the size check stops a chain that loops.
        while (code >= clear) {
            if (stack.size() >= k_max_codes) return false;
            stack.push_back(suffix[code]);
            code = prefix[code];
        }
        first = static_cast<unsigned char>(code);
        stack.push_back(first);
        // The new entry is the previous string plus the first pixel of this one. Once 4096 entries
        // exist, no more are added until a clear.
        if (next < k_max_codes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first;
            ++next;
            // The width grows when next reaches 1 << bits: with min code size 8, adding entry 511
            // makes codes 10 bits wide.
            if (next >= limit && bits < k_max_code_bits) {
                ++bits;
                limit <<= 1;
            }
        }
        // A code past next keeps the previous string as the one to extend.
        previous = incoming >= next ? previous : incoming;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) put_pixel(*it);
    }
    // The end code came early: the rows so far stand, the rest stay as created.
    return true;
}

}  // namespace

// Row numbers in the order an interlaced GIF stores them: height 5 gives 0, 4, 2, 1, 3.
std::vector<int> gif_interlace_order(int height) {
    std::vector<int> order;
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass]) order.push_back(row);
    return order;
}

bool dib_write_gif(CDibImage& image, std::string& bytes) {
    if (image.Bits() > 8) return fail(image, "GIF Images must be 8 bit or less");
    const int bits = image.Bits();
    int table_field = 0;
    while ((2 << table_field) < image.ColorCount()) ++table_field;
    bytes.clear();
    bytes += "GIF87a";
    add16(bytes, image.Width());
    add16(bytes, image.Height());
    // Sets the global-table flag, puts the colour resolution bits - 1 in bits 4 to 6, and the
    // table size field in the low three bits.
    add8(bytes, 0x80 | ((bits - 1) << 4) | table_field);
    add8(bytes, 0);
    add8(bytes, 0);
    for (int i = 0; i < (2 << table_field); ++i) {
        const dib_rgb c = image.PaletteEntry(i);
        add8(bytes, c.red);
        add8(bytes, c.green);
        add8(bytes, c.blue);
    }
    // Graphic control extension of four data bytes: flags (bit 0 marks transparency), delay,
    // transparent index (0xFF when none), then the terminator.
    bytes += "\x21\xF9\x04";
    add8(bytes, image.TransparentIndex() >= 0 ? 1 : 0);
    add16(bytes, static_cast<std::uint32_t>(image.GifDelay()));
    add8(bytes, image.TransparentIndex() >= 0 ? static_cast<std::uint32_t>(image.TransparentIndex()) : 0xFF);
    add8(bytes, 0);
    add8(bytes, 0x2C);
    add16(bytes, 0);
    add16(bytes, 0);
    add16(bytes, image.Width());
    add16(bytes, image.Height());
    add8(bytes, 0);
    // GIF needs a minimum code size of at least 2, so 1-bit images are coded as 2-bit.
    const int min_code_size = std::max(2, bits);
    add8(bytes, min_code_size);
    std::vector<int> pixels;
    pixels.reserve(static_cast<std::size_t>(image.Width()) * image.Height());
    // GIF stores the top row first, so y runs down from Height() - 1, the image's rows being
    // numbered from the bottom.
    for (int y = image.Height() - 1; y >= 0; --y)
        for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.GetPixelIndex(x, y));
    code_writer writer(bytes);
    lzw_encoder encoder(min_code_size, writer);
    encoder.encode(pixels);
    writer.finish();
    add8(bytes, 0x3B);
    return true;
}

// Walks the blocks after the screen descriptor and global table. Graphic control extensions set
// transparency and delay for the images after them, and other extensions are skipped. Images are
// counted until the one numbered IconIndex() is decoded into a new 8-bit image, using its local
// table or else the global one.
bool dib_read_gif(CDibImage& image, std::string_view b) {
    if (b.size() < k_screen_descriptor || b.substr(0, 4) != "GIF8") return fail(image, "Not a GIF file");
    std::size_t at = k_screen_descriptor;
    const unsigned packed = static_cast<unsigned char>(b[10]);
    std::string_view global;
    if (packed & 0x80) {
        // The size field n gives 2 << n entries of 3 bytes each, so n = 7 gives 768 bytes.
        const std::size_t size = 3u << ((packed & 7) + 1);
        if (!inside(b.size(), at, size)) return fail(image, "Truncated GIF file");
        global = b.substr(at, size);
        at += size;
    }
    int transparent = -1;
    int delay = 0;
    int images = 0;
    while (at < b.size()) {
        const unsigned char kind = static_cast<unsigned char>(b[at++]);
        if (kind == 0x21) {
            if (at >= b.size()) break;
            const unsigned char label = static_cast<unsigned char>(b[at++]);
            if (label == 0xF9) {
                // The block must have size byte 4. The size byte and four data bytes are consumed,
                // then skip_sub_blocks reads the terminator.
                if (at >= b.size() || b[at] != 4 || !inside(b.size(), at, 5)) break;
                const unsigned flags = static_cast<unsigned char>(b[at + 1]);
                delay = static_cast<unsigned char>(b[at + 2]);
                if (flags & 1) transparent = static_cast<unsigned char>(b[at + 4]);
                at += 5;
            }
            if (!skip_sub_blocks(b, at)) break;
        } else if (kind == 0x2C) {
            if (!inside(b.size(), at, k_image_descriptor)) return fail(image, "Truncated GIF file");
            const int width = static_cast<int>(le16(b, at + 4));
            const int height = static_cast<int>(le16(b, at + 6));
            const unsigned flags = static_cast<unsigned char>(b[at + 8]);
            at += k_image_descriptor;
            std::string_view table = global;
            if (flags & 0x80) {
                const std::size_t size = 3u << ((flags & 7) + 1);
                if (!inside(b.size(), at, size)) return fail(image, "Truncated GIF file");
                table = b.substr(at, size);
                at += size;
            }
            // Images before the chosen one are stepped over, together with their data sub-blocks.
            if (images++ != image.IconIndex()) {
                if (at >= b.size()) break;
                ++at;  // the code size
                if (!skip_sub_blocks(b, at)) break;
                continue;
            }
            if (image.Create(width, height, 8) == nullptr) return false;
            const int entries = static_cast<int>(table.size() / 3);
            if (entries > 0) {
                image.SetPalette(reinterpret_cast<const unsigned char*>(table.data()), entries);
            } else {
                image.SetGreyPalette();
            }
            if (transparent >= 0) {
                bool has_white = false;
                // With a transparent index, every unused entry up to 255 turns white, and a full
                // table without white has its entry 255 made white.
                for (int i = 0; i < entries; ++i) has_white |= image.PaletteEntry(i) == dib_rgb{255, 255, 255};
                for (int i = entries; i < 256; ++i) image.SetPaletteEntry(i, {255, 255, 255});
                if (entries >= 256 && !has_white) image.SetPaletteEntry(255, {255, 255, 255});
                image.SetTransparentIndex(transparent);
            }
            image.SetGifDelay(delay);
            if (!decode_lzw(image, b, at, (flags & 0x40) != 0)) {
                image.Reset();
                return fail(image, "Corrupted GIF image data");
            }
            return true;
        } else {
            // Any other block, the trailer included, ends the walk.
            break;
        }
    }
    // Reached when the walk ends without decoding the chosen image.
    return fail(image, "No image in the GIF file");
}
