/*
 * Measures a font's line metrics (ascent, descent, leading) on the display device context and
 * keeps the program-wide font quality setting. measure() looks in a per-thread table of 256 slots,
 * picked by slot_hash of the name, face, size and scale. A hit needs same() to match every byte of
 * the name and the current display context generation; a miss calls measure_afresh and overwrites
 * that slot. Fonts whose names are 32 bytes or longer skip the table. measure_afresh selects the
 * font built by logical_font_at on the context and reads its text metrics.
 */
#include "core/base/myfont.h"

#include <bit>
#include <cstring>

#include "core/base/myvm.h"
#include "platform/fonts/display_dc.h"

namespace {

// Proof quality until set_font_quality replaces it; the value is shared by all threads.
std::uint8_t program_font_quality = font_quality_proof;

// Far beyond any size the editor lays out; keeps the height conversion inside int.
constexpr float max_font_pixels = 1.0e6f;
constexpr float half_up = 0.5f;
constexpr float percent = 100.0f;

}  // namespace

std::uint8_t font_quality() { return program_font_quality; }

void set_font_quality(std::uint8_t quality) { program_font_quality = quality; }

// A size of 0 or less leaves size at its default 0.
myfont::myfont(const mystring& name_, std::int32_t face_, float size_) : name(name_), face(face_) {
    if (size_ > 0) size = size_;
}

void myfont::set_size(float value, bool relative) {
    float wanted = relative ? size + value : value;
    // For example, with size 12, set_size(-12, true) gives 0 and keeps 12.
    if (wanted > 0) size = wanted;
}

bool myfont::copy_to(myfont& other) const {
    other.name = name;
    other.face = face;
    // A size of 0 here leaves other's size as it was; the call always answers true.
    if (size > 0) other.size = size;
    other.ascent = ascent;
    other.descent = descent;
    other.leading = leading;
    return true;
}

qv::platform::logical_font myfont::logical_font_at(float scale) const {
    qv::platform::logical_font lf;
    lf.face_name = qv::platform::cut_face_name(name.data() != nullptr ? std::string_view(name.data(), name.length())
                                                                      : std::string_view());
    // Negative: the character height, rounded half up.
    float pixels = size * scale / percent + half_up;
    if (!(pixels < max_font_pixels)) pixels = max_font_pixels;  // also catches NaN
    // Both bounds keep the int conversion defined for a negative scale.
    if (pixels < -max_font_pixels) pixels = -max_font_pixels;
    lf.height = -static_cast<int>(pixels);
    lf.width = 0;
    lf.weight = (face & myfont_bold) ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    lf.italic = (face & myfont_italic) != 0;
    lf.char_set = qv::platform::default_char_set;
    return lf;
}

std::uint32_t myfont::measured_font::slot_hash(const myfont& f, float scale) {
    // The name's length and its first and last eight bytes tell the faces of an equation apart;
    // the string's own hash runs over every byte and is seldom kept (cells copy their names).
    constexpr std::uint32_t word = sizeof(std::uint64_t);
    const std::uint32_t n = f.name.length();
    // A 5-byte name gives the same 5 bytes as head and tail; a 20-byte name gives bytes 0–7 and
    // 12–19.
    const std::uint32_t piece = n < word ? n : word;
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (piece != 0) {
        std::memcpy(&head, f.name.data(), piece);
        std::memcpy(&tail, f.name.data() + (n - piece), piece);
    }
    std::uint64_t h = head * 0x9E3779B97F4A7C15ull;
    h ^= (tail + n) * 0xC2B2AE3D27D4EB4Full;
    // The bit patterns of size and scale are joined into one 64-bit word, so both take part in the
    // hash.
    h ^= (std::uint64_t{std::bit_cast<std::uint32_t>(f.size)} << 32 | std::bit_cast<std::uint32_t>(scale)) *
         0x165667B19E3779F9ull;
    h += static_cast<std::uint32_t>(f.face);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool myfont::measured_font::same(const myfont& f, float scale_, std::uint32_t context) const {
    // Compares the full name, so a slot shared by two fonts only costs a fresh measurement.
    return used && face == f.face && size == f.size && scale == scale_ && generation == context &&
           name_length == f.name.length() && (name_length == 0 || std::memcmp(name, f.name.data(), name_length) == 0);
}

void myfont::measured_font::take(const myfont& f, float scale_, std::uint32_t context) {
    used = true;
    name_length = f.name.length();
    // Fits name: measure calls this only after can_hold, that is for names under 32 bytes.
    if (name_length != 0) std::memcpy(name, f.name.data(), name_length);
    face = f.face;
    size = f.size;
    scale = scale_;
    generation = context;
}

namespace {

// Line metrics of recent fonts: layout asks for those of the same few fonts again and again.
struct line_memo_entry {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    float leading = 0;
};
constexpr std::uint32_t line_memo_size = 256;  // a power of two

}  // namespace

void myfont::measure(float scale) {
    // A slot holds both what was measured and the metrics it gave.
    struct entry : measured_font, line_memo_entry {};
    thread_local entry memo[line_memo_size];
    if (!measured_font::can_hold(*this)) {
        measure_afresh(scale);
        return;
    }
    const std::uint32_t generation = the_vm.display_dc_generation();
    // The table size is a power of two, so masking keeps the low 8 bits of the hash as the slot
    // index.
    entry& e = memo[measured_font::slot_hash(*this, scale) & (line_memo_size - 1)];
    // An entry made under an older display_dc_generation value misses here and is measured again.
    if (e.same(*this, scale, generation)) {
        ascent = e.ascent;
        descent = e.descent;
        leading = e.leading;
        return;
    }
    measure_afresh(scale);
    // The newest font takes the slot, replacing whatever was there.
    e.take(*this, scale, generation);
    e.ascent = ascent;
    e.descent = descent;
    e.leading = leading;
}

void myfont::measure_afresh(float scale) {
    qv::platform::display_dc& dc = *the_vm.display_dc();
    // The selection object lives until the function returns, so get_text_metrics reads the font
    // made for this scale.
    qv::platform::scoped_font_selection selection(dc, logical_font_at(scale));
    auto tm = dc.get_text_metrics();
    ascent = tm.ascent;
    descent = tm.descent;
    leading = static_cast<float>(tm.external_leading);
}
