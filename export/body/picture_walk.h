// One walk of a picture's drawing records for every vector writer: what each entry draws (the rules
// and backgrounds of boxes, the glyphs of characters, accents, large operators and wide symbols, and
// the stretchy symbols by their code, from one table) is worked out here, where the screen painter
// puts it; a writer is a picture sink that says how a rule, a background, a run of glyphs, a
// stretched glyph, a path and a colour are written in its format.
#pragma once

#include <cstdint>
#include <span>

#include "export/body/picture_records.h"
#include "export/body/stretchy_glyphs.h"

class ceq;
class ceqn;

namespace qv::platform {
class draw_path;
}

// The characters of an entry, by their class.
enum class picture_glyph_run {
    typed,     // typed characters (class 0)
    symbol,    // symbols (class 2)
    two_byte,  // characters of two bytes (class 3)
};

// One straight stroke with round ends, from (from_x, from_y) to (to_x, to_y), `width` wide; layout
// units.
struct picture_stroke {
    double from_x = 0, from_y = 0, to_x = 0, to_y = 0, width = 0;
};

// What the walk asks of a writer, beside the glyphs and bars of the stretchy symbols (the base's
// fill_rect is a rule in the entry's colour). Every entry of the collection has the same kind, font,
// size, face and colour in all its records.
class picture_sink : public stretchy_glyph_sink {
public:
    // An entry begins: its head node (every entry has one).
    virtual void begin_entry(const ceq& head) = 0;
    // The entry's colour, for the entries that draw in the colour of their node (not boxes).
    virtual void colour(std::int32_t color) = 0;
    // A rectangle filled in a box's background colour, the colour of what follows unchanged.
    virtual void background(double left, double top, double right, double bottom, std::int32_t color) = 0;
    // The inside of a frame filled in its fill colour, its outline stroked `outline` wide in the same
    // colour when that is above 0; the colour of what follows unchanged. Never an empty path.
    virtual void background(const qv::platform::draw_path& fill, double outline, std::int32_t color) = 0;
    // The characters of the entry's chain from `first`, of one class.
    virtual void glyph_run(const epsf_t* first, picture_glyph_run run) = 0;
    // A figure filled in the entry's colour (a figure of moves, lines, curves and closes; never empty).
    virtual void fill_path(const qv::platform::draw_path& figure) = 0;
    // A closed outline of straight lines filled in the entry's colour (the arrows' heads and shafts).
    virtual void fill_polygon(const qv::platform::draw_path& outline) = 0;
    // A figure stroked `width` wide with round ends and joins (never empty).
    virtual void stroke_path(const qv::platform::draw_path& figure, double width) = 0;
    // The strokes of one radical sign (never none).
    virtual void strokes(std::span<const picture_stroke> lines) = 0;

    // The entries of a head for which a writer asks to be told of each record are drawn a record
    // at a time, in the same order, between begin_record and end_record.
    virtual bool wants_records(const ceq& /*head*/) const { return false; }
    virtual void begin_record(const epsf_t&) {}
    virtual void end_record(const epsf_t&) {}
};

// Walks the collection's entries in order and hands the sink what each draws.
void walk_picture(ceqn& eqn, const picture_records& records, picture_sink& sink);

// A drawer of one entry: it draws every record of the chain from `first`.
using picture_drawer = void (*)(ceqn& eqn, const epsf_t* first, picture_sink& sink);

// The drawer of a stretchy symbol's code (every code has one, the vertical arrows one that draws
// nothing); the empty drawer outside the table.
picture_drawer picture_stretchy_drawer(int code);
