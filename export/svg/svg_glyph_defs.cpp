#include "export/svg/svg_glyph_defs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/base/myvm.h"
#include "platform/fonts/display_dc.h"
#include "platform/fonts/fonts.h"

// The glyphs read so far of one face (a family in one style).
struct svg_face_outlines {
    std::string family;
    int face = 0;
    std::string id_prefix;
    // Nothing for a code the fonts give no outline of.
    std::unordered_map<std::uint16_t, std::optional<svg_glyph_outline>> glyphs;
};

namespace {

// The families the product's font generator writes (resources/fonts/glyphs.tsv).
constexpr std::array<std::string_view, 64> k_product_families = {
    "REVizeruvOdi",     "REDivur",          "QVa Century",     "QVa CenturyS",      "QVa CenturySS",
    "QVCenturyOld",     "QVTextBook",       "QVa TextBook",    "VAVizovarUvoZavez", "RAr Uzoru",
    "RAr UzoruS",       "RAr UzoruSS",      "QVGreek",         "QVArrow",           "QVa Arrow",
    "QVa Arrow S",      "QVa Arrow SS",     "QVBinary",        "QVa Binary",        "QVa Binary S",
    "QVa Binary SS",    "QVNegate",         "QVa Negate",      "QVa Negate S",      "QVa Negate SS",
    "QVRelation",       "QVa Relation",     "QVa Relation S",  "QVa Relation SS",   "QVEtc",
    "QVa Etc",          "QVa Etc S",        "QVa Etc SS",      "QVExtra",           "QVa Extra",
    "QVa Extra S",      "QVa Extra SS",     "QVVariable2",     "QVa Variable2",     "QVa Variable2 S",
    "QVa Variable2 SS", "QVVariable",       "QVa Variable",    "QVVariableA",       "QVa VariableA",
    "QVa VariableA S",  "QVa VariableA SS", "QVVariableB",     "QVa VariableB",     "QVa VariableB S",
    "QVa VariableB SS", "QVVariableC",      "QVa VariableC",   "QVa VariableC S",   "QVa VariableC SS",
    "QVVariableD",      "QVa VariableD",    "QVa VariableD S", "QVa VariableD SS",  "QVVariableF",
    "QVa VariableF",    "QVa Fermat",       "DOr Ududor",      "ZIv Evuzoza",
};

constexpr int k_bold = 1;
constexpr std::size_t k_faces_held_at_first = 8;
constexpr int k_italic = 2;

// Faces by family and style, found without making a string.
struct face_less {
    using is_transparent = void;
    using view = std::pair<std::string_view, int>;
    static view of(const view& v) { return v; }
    static view of(const std::pair<std::string, int>& k) { return {k.first, k.second}; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return of(a) < of(b);
    }
};

// Outlines do not change while a display context measures: the cache is emptied when another one is
// installed (tests measure with made-up fonts, then with the real ones).
struct outline_cache {
    std::mutex lock;
    bool filled = false;
    std::uint32_t generation = 0;
    std::map<std::pair<std::string, int>, std::shared_ptr<svg_face_outlines>, face_less> faces;
};

outline_cache& cache() {
    static outline_cache c;
    return c;
}

// An XML name from a font name and style: letters, digits, '-' and '.' kept, everything else '_'.
std::string id_prefix_of(std::string_view family, int face) {
    std::string id;
    if (family.empty() || !((family[0] >= 'a' && family[0] <= 'z') || (family[0] >= 'A' && family[0] <= 'Z')))
        id.push_back('_');
    for (const char c : family) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        id.push_back(keep ? c : '_');
    }
    if ((face & k_bold) != 0) id += "-bold";
    if ((face & k_italic) != 0) id += "-italic";
    id.push_back('.');
    return id;
}

void append_int(std::string& d, long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    d.append(buf, r.ptr);
}

// A point of the outline (pixels of a 1000-pixel em, y up) in whole units with y down.
void append_point(std::string& d, const double (&p)[2]) {
    append_int(d, std::lround(p[0]));
    d.push_back(' ');
    append_int(d, -std::lround(p[1]));
}

std::string path_data(const qv::platform::glyph_outline& outline) {
    using step = qv::platform::glyph_outline::step;
    std::string d;
    for (const auto& s : outline.segments) {
        switch (s.kind) {
            case step::move:
            case step::line:
                d.push_back(s.kind == step::move ? 'M' : 'L');
                append_point(d, s.p[0]);
                break;
            case step::cubic:
                d.push_back('C');
                for (int i = 0; i < 3; ++i) {
                    if (i > 0) d.push_back(' ');
                    append_point(d, s.p[i]);
                }
                break;
            case step::close:
                d.push_back('Z');
                break;
        }
    }
    return d;
}

std::optional<svg_glyph_outline> read_outline(const svg_face_outlines& f, std::uint16_t code) {
    qv::platform::display_dc* dc = the_vm.display_dc();
    if (dc == nullptr) return std::nullopt;
    qv::platform::logical_font lf;
    lf.face_name = qv::platform::cut_face_name(f.family);
    lf.height = -k_svg_glyph_units_per_em;
    lf.weight = (f.face & k_bold) != 0 ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    lf.italic = (f.face & k_italic) != 0;
    const qv::platform::scoped_font_selection selection(*dc, lf);
    const auto outline = dc->get_glyph_outline(code);
    if (!outline) return std::nullopt;
    svg_glyph_outline g;
    g.id = f.id_prefix;
    append_int(g.id, code);
    g.d = path_data(*outline);
    return g;
}

}  // namespace

bool svg_is_product_family(std::string_view family) {
    // Asked for every glyph written.
    static const auto sorted = [] {
        auto names = k_product_families;
        std::sort(names.begin(), names.end());
        return names;
    }();
    return std::binary_search(sorted.begin(), sorted.end(), family);
}

std::optional<svg_glyph_outline> svg_read_glyph_outline(std::string_view family, int face, std::uint16_t code) {
    if (!svg_is_product_family(family)) return std::nullopt;
    svg_face_outlines f;
    f.family = std::string(family);
    f.face = face & (k_bold | k_italic);
    f.id_prefix = id_prefix_of(family, f.face);
    return read_outline(f, code);
}

// What one thread remembers of a face: its record in the shared cache (null for a family that is no
// product face) and the outlines of its low codes looked up so far (null for a code without one).
struct svg_glyph_memo_face {
    std::string family;
    int face = 0;
    std::shared_ptr<svg_face_outlines> outlines;
    std::array<const svg_glyph_outline*, k_svg_glyph_memo_codes> glyphs{};
    std::bitset<k_svg_glyph_memo_codes> known;
};

namespace {

// The faces a thread has asked for, while one display context measures.
struct glyph_memo {
    bool filled = false;
    std::uint32_t generation = 0;
    // Taken afresh whenever the faces are dropped, so that a source's record of a dropped face is
    // never used again (from any thread).
    std::uint64_t epoch = 0;
    std::vector<std::unique_ptr<svg_glyph_memo_face>> faces;

    void drop_faces() {
        static std::atomic<std::uint64_t> epochs{0};
        faces.clear();
        epoch = epochs.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

glyph_memo& thread_memo() {
    thread_local glyph_memo m;
    return m;
}

// The shared cache's record of a product face, made when first asked for; null for another family.
std::shared_ptr<svg_face_outlines> shared_face(std::string_view family, int face, std::uint32_t generation) {
    if (!svg_is_product_family(family)) return nullptr;
    outline_cache& c = cache();
    const std::lock_guard<std::mutex> lock(c.lock);
    if (!c.filled || c.generation != generation) {
        c.faces.clear();
        c.filled = true;
        c.generation = generation;
    }
    auto found = c.faces.find(face_less::view(family, face));
    if (found == c.faces.end()) {
        auto f = std::make_shared<svg_face_outlines>();
        f->family = std::string(family);
        f->face = face;
        f->id_prefix = id_prefix_of(family, face);
        found = c.faces.emplace(std::pair<std::string, int>(f->family, face), std::move(f)).first;
    }
    return found->second;
}

// The outline of a code of a face's record, read from the fonts when first asked for. A record's
// outlines, once read, stay where they are for as long as the record lives.
const svg_glyph_outline* shared_glyph(svg_face_outlines& f, std::uint16_t code) {
    const std::lock_guard<std::mutex> lock(cache().lock);
    auto found = f.glyphs.find(code);
    if (found == f.glyphs.end()) found = f.glyphs.emplace(code, read_outline(f, code)).first;
    return found->second ? &*found->second : nullptr;
}

}  // namespace

std::size_t svg_glyph_memo_face_count() { return thread_memo().faces.size(); }

const svg_glyph_outline* svg_glyph_source::find(std::string_view family, int face, std::uint16_t code) {
    face &= k_bold | k_italic;
    glyph_memo& m = thread_memo();
    const std::uint32_t generation = the_vm.display_dc_generation();
    if (!m.filled || m.generation != generation) {
        m.drop_faces();
        m.filled = true;
        m.generation = generation;
    }
    if (memo_ == nullptr || memo_epoch_ != m.epoch || memo_->face != face || memo_->family != family) {
        auto found = std::find_if(m.faces.begin(), m.faces.end(),
                                  [&](const auto& f) { return f->face == face && f->family == family; });
        if (found == m.faces.end()) {
            if (m.faces.size() == k_svg_glyph_memo_faces) m.drop_faces();
            auto f = std::make_unique<svg_glyph_memo_face>();
            f->family = std::string(family);
            f->face = face;
            f->outlines = shared_face(family, face, generation);
            m.faces.push_back(std::move(f));
            found = m.faces.end() - 1;
        }
        memo_ = found->get();
        memo_epoch_ = m.epoch;
        const svg_face_outlines* outlines = memo_->outlines.get();
        if (outlines != nullptr &&
            std::none_of(held_.begin(), held_.end(), [&](const auto& h) { return h.get() == outlines; })) {
            // A document uses a few faces: room for them at once.
            if (held_.empty()) held_.reserve(k_faces_held_at_first);
            held_.push_back(memo_->outlines);
        }
    }
    svg_glyph_memo_face& f = *memo_;
    if (f.outlines == nullptr) return nullptr;
    if (code >= k_svg_glyph_memo_codes) return shared_glyph(*f.outlines, code);
    if (!f.known[code]) {
        f.glyphs[code] = shared_glyph(*f.outlines, code);
        f.known.set(code);
    }
    return f.glyphs[code];
}

void svg_append_glyph_defs(std::string& out, const std::vector<const svg_glyph_outline*>& glyphs, bool indent) {
    if (glyphs.empty()) return;
    // Sized once: the outlines' data is most of it.
    constexpr std::size_t k_frame = 32;      // "<defs>", "</defs>" and the indentation
    constexpr std::size_t k_per_glyph = 24;  // '<path id="', '" d="', '"/>' and the indentation
    std::size_t size = out.size() + k_frame;
    for (const svg_glyph_outline* g : glyphs) size += k_per_glyph + g->id.size() + g->d.size();
    out.reserve(size);
    out.append(indent ? "\n  <defs>" : "<defs>");
    for (const svg_glyph_outline* g : glyphs) {
        // Ids and path data are made of letters, digits and punctuation that need no escaping.
        out.append(indent ? "\n    <path id=\"" : "<path id=\"");
        out.append(g->id);
        out.append("\" d=\"");
        out.append(g->d);
        out.append("\"/>");
    }
    out.append(indent ? "\n  </defs>" : "</defs>");
}
