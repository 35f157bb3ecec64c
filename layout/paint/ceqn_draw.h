#pragma once
// The screen painter: composes an equation's picture in an off-screen bitmap, repaints only what
// changed since the previous paint (unchanged nodes keep their pixels, nodes that only moved are
// copied from the previous picture), draws the optional editing marks, and puts the caret and the
// selection highlight on the picture by inversion, so that taking them off again needs no repaint.
//
// The painter also paints glyphs for the elements and the stretchy symbols (ceqn_draw_glyphs.cpp):
// single characters, double-byte characters, a glyph stretched into a rectangle, and delimiters
// assembled from glyph pieces. Those members work on any device context.
//
// Layout units are pixels here: on screen the equation's scale is the zoom percentage, so a point
// at 100 % is one pixel.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/myfont.h"
#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "layout/paint/ceqn_paint_state.h"
#include "layout/paint/ink_map.h"
#include "layout/paint/reuse_runs.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"
#include "platform/draw/region.h"

class ceqn;
class ceqn_editor;

// Mark colours.
inline constexpr qv::platform::rgb_color k_mark_bound_color{0, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_baseline_color{255, 0, 0};
inline constexpr qv::platform::rgb_color k_mark_center_color{55, 200, 55};
inline constexpr qv::platform::rgb_color k_mark_nudge_color{255, 0, 255};
inline constexpr qv::platform::rgb_color k_mark_invisible_color{150, 150, 150};
inline constexpr qv::platform::rgb_color k_nesting_caret_box_color{225, 225, 225};
inline constexpr qv::platform::rgb_color k_nesting_box_color{192, 192, 192};
inline constexpr qv::platform::rgb_color k_nesting_shadow_color{100, 100, 100};
inline constexpr qv::platform::rgb_color k_nesting_light_color{230, 230, 230};
inline constexpr qv::platform::rgb_color k_max_width_color{255, 0, 0};

// The picture is shown this many pixels in from the window's top-left corner.
inline constexpr int k_window_margin = 3;

class ceqn_draw {
public:
    ceqn_draw();
    ~ceqn_draw();
    ceqn_draw(const ceqn_draw&) = delete;
    ceqn_draw& operator=(const ceqn_draw&) = delete;

    using dc_t = qv::platform::draw_context;

    // Off-screen buffers at the size of the equation's bounds.
    void release_buffers();
    bool resize_buffers(dc_t* reference);
    // Repaints the current picture; 0 when nothing was done, else the scale painted.
    int paint();
    // Whitens the margin strips of a window whose origin is (-3, -3) and copies the picture in.
    int copy_to_window(qv::platform::memory_dc* window);
    int blit_to(dc_t* dc, int x, int y);

    // The tree, incrementally and with marks, over the background erase_background left.
    void draw_equation(dc_t* dc, const myrect& origin, const myrect& painted_origin);
    void draw_equation_plain(dc_t* dc, const myrect& target);
    void draw_subtree(dc_t* dc, ceq* node);
    // Paints the part of the bounds that no reusable node covers: the equation's background colour
    // inside the origin rectangle when it has one, white elsewhere.
    void erase_background(dc_t* dc, ceq* root, const myrect& origin, const myrect& painted_origin);
    ceq* draw_tree_with_marks(dc_t* dc, ceq* node, const myrect& origin, const myrect& painted_origin,
                              const myrect& clip);
    void draw_nudged_node(dc_t* dc, const myrect& origin, const myrect& painted_origin, ceq* node);
    int draw_tree(dc_t* dc, ceq* node, const myrect& origin, const myrect& clip);
    void draw_element(dc_t* dc, ceq* node);

    // Caret and selection, by inversion.
    void draw_selection(dc_t* dc);
    void xor_caret(dc_t* dc, const myrect& box_rect, const myrect& caret_rect, int dx);
    void show_caret(dc_t* dc);
    void hide_caret(dc_t* dc);
    void blink_caret(dc_t* dc);
    // Inverts `wanted` minus what is already inverted and keeps `wanted` as the inverted area:
    // a selection that grows inverts only the added part.
    void invert_selection_region(dc_t* dc, const qv::platform::region& wanted);

    // Glyph painting.
    void draw_char(dc_t* dc, const myfont& font, int x, int baseline_y, int code);
    void draw_double_byte_char(dc_t* dc, const myfont& font, int x, int baseline_y, std::uint16_t code);
    void draw_glyph_in_rect(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_glyph_in_rect_by_height(dc_t* dc, const myfont& font, const myrect& target, int code);
    void draw_vertical_pieces(dc_t* dc, ceq* node, int top, int extender, int bottom);
    void draw_vertical_brace_pieces(dc_t* dc, ceq* node, int top, int middle, int bottom, int extender);
    void draw_horizontal_pieces(dc_t* dc, ceq* node, int left, int extender, int right);
    void draw_horizontal_brace_pieces(dc_t* dc, ceq* node, int left, int middle, int right, int extender);

    // The equation painted (an editor's, or a plain one) and its editing state (null: none).
    ceqn* equation() const { return eqn; }
    ceqn_paint_state* paint_state() const { return state; }
    // Whether the marks of invisible elements are drawn.
    bool draws_invisible_marks() const { return state != nullptr && state->draw_invisible_marks != 0; }

    std::uint8_t buffers_ready = 0;
    std::unique_ptr<qv::platform::memory_dc> work_dc;
    std::unique_ptr<qv::platform::memory_dc> previous_dc;
    std::unique_ptr<qv::platform::bitmap> work_bitmap;
    std::unique_ptr<qv::platform::bitmap> previous_bitmap;
    std::uint32_t last_blink_tick = 0;
    ceqn_editor* editor = nullptr;
    ceqn* eqn = nullptr;
    ceqn_paint_state* state = nullptr;

private:
    // Rectangles of the work picture (device pixels) that may hold pixels other than white; the
    // rest is still white from an earlier erase, so erasing there again would change nothing.
    std::vector<qv::platform::pixel_rect> work_ink_;
    // The buffers were (re)made: their pictures are not known to agree, so the next paint erases and
    // copies the whole picture.
    bool buffers_fresh_ = true;
    // While a paint draws: where the work picture was drawn on since the last paint (elsewhere it
    // agreed with the previous picture when the paint began). Null outside a paint, or when the
    // pictures are not known to agree.
    const qv::platform::dirty_area* unsettled_ = nullptr;
    // What a paint has put on the work picture so far, where later copies would cover it: the ink
    // of the nodes it drew, and the places it copied pixels to. Where everything is old ink moved by
    // one shift (copied, or an unchanged node drawn again where it moved), a copy with that shift
    // brings the very same pixels; neighbouring places of one shift are kept as one rectangle.
    struct walk_ink {
        qv::platform::pixel_rect rect;
        pixel_shift shift;
        bool moved_ink = false;
    };
    std::vector<walk_ink> walk_drawn_;
    // The places pixels were copied to, each with its shift.
    std::vector<walk_ink> walk_copies_;
    void note_walk_ink(const qv::platform::pixel_rect& rect, pixel_shift shift, bool moved_ink);
    // The pieces of ink on the work picture as the last paint left them, and those this paint leaves.
    ink_map last_ink_;
    std::vector<qv::platform::pixel_rect> next_ink_;
    // The rectangles of the nodes this paint keeps where they are, which the erase leaves alone.
    std::vector<qv::platform::pixel_rect> kept_rects_;
    // Unchanged nodes this paint draws again, with how far they moved; the parts of one being drawn
    // whose pixels are already right, and the picture that holds those while it is drawn.
    std::unordered_map<const ceq*, pixel_shift> redrawn_;
    std::vector<qv::platform::pixel_rect> saved_areas_;
    std::unique_ptr<qv::platform::memory_dc> scratch_dc_;
    std::unique_ptr<qv::platform::bitmap> scratch_bitmap_;
    // Nodes whose own ink the picture is not known to hold, and those with their ancestors.
    std::unordered_set<const ceq*> unknown_own_ink_;
    std::unordered_set<const ceq*> unknown_ink_;
    // A node whose pixels the plan means to reuse, with its box now and as painted (absolute).
    struct reuse_candidate {
        ceq* node;
        myrect box;
        myrect painted;
        pixel_shift shift;  // how far it moved: copied to another place, or none (its pixels stay)
        bool moves() const { return shift != pixel_shift{}; }
        // The pixels it and everything in it touched as painted: what a copy takes, or a keep keeps.
        qv::platform::pixel_rect reach;
        // Its pieces of ink in claimed_pieces_, when it claimed them itself.
        std::size_t pieces_begin = 0;
        std::size_t pieces_end = 0;
        bool claimed_itself = false;
        bool stays = false;  // kept where it is inside the picture (not unmoved on its edge)
        // It is the next sibling of the candidate before it and goes the same way: the two belong
        // to one run, which is kept or copied as one rectangle when nothing else is in it.
        bool joins_previous = false;
    };
    // The runs this paint keeps or copies as one rectangle each.
    using copy_run = reuse_runs::copy_run;
    reuse_runs runs_;
    // The run the walk is going through: its node expected next (a sibling of the one before), and
    // whether the pixels of that node came with a copy made earlier in the run.
    struct walk_run {
        const copy_run* run = nullptr;
        std::size_t member = 0;
        const ceq* next = nullptr;
        bool copied = false;
    };
    walk_run walk_run_;
    // Runs copied before anything is drawn: no other copy lands where they do and nothing is kept
    // there, so the erase leaves their places alone (the copy covers them whole). A run's nodes near
    // a node the walk will draw are copied in the walk instead, in their turn.
    std::vector<copy_run*> runs_ahead_;
    // After the plan: splits the runs into the parts that go ahead and those that do not (when
    // copies ahead are allowed), and chooses the runs copied ahead.
    void finish_run_copies(bool copies_ahead);
    // Where the nodes the walk will draw may put ink of their own (their rectangles grown by a margin
    // for a glyph reaching out of its box); a run copied ahead lies out of them. A nudged part may
    // draw anywhere: no run is copied ahead.
    std::vector<qv::platform::pixel_rect> drawn_estimates_;
    bool nudged_part_ = false;
    void note_drawn_estimate(const ceq* node, const myrect& box);
    // A node drawn before a run copied ahead put ink where the run's ink is: the run's ink went under
    // it rather than over it. The picture is then painted afresh.
    bool ahead_out_of_order_ = false;
    void check_ahead_order(const qv::platform::pixel_rect& ink, const pixel_shift* redrawn_moving_by);
    // The runs kept in place that the walk has not reached yet, with their pieces of ink. A node
    // drawn before one of them (a zero-width mark put back before a letter that stayed) that puts ink
    // where the run's ink is went over it rather than under it: the picture is then painted afresh.
    struct kept_later {
        const ceq* first;
        std::size_t pieces_begin;
        std::size_t pieces_end;
    };
    std::vector<kept_later> kept_later_;
    void check_kept_order(const qv::platform::pixel_rect& ink);
    // Where a run copied from its first node lands in this picture, and the copies ahead.
    qv::platform::pixel_rect place_of(const copy_run& run) const;
    void copy_runs_ahead();
    // The run kept the walk passes over: the nodes after `next` up to `last`.
    struct walk_kept {
        const ceq* next = nullptr;
        const ceq* last = nullptr;
    };
    walk_kept walk_kept_;
    // Whether the walk passes over `child` (of `parent`, at its absolute box), a node of a run kept or
    // copied already: it only notes that its pixels are where its box is.
    bool passes_over(ceq* child, const myrect& parent_box);
    // Copies the pixels of `node` and of the nodes after it in its run (the member-th of `run`),
    // if nothing this paint drew is in the way, and notes the run's place in the walk.
    bool copy_run_from(dc_t* dc, ceq* node, const copy_run& run, std::size_t member, const myrect& clip);
    // Notes the run's pieces of ink from its member-th node on where they now stand, and the walk's
    // place in the run, copied.
    void note_run_copied(ceq* node, const copy_run& run, std::size_t member);
    // Notes a node of the walk's run whose pixels came with a copy made earlier in the run (its box
    // absolute), and goes on to the next.
    void note_run_member_copied(ceq* node, const myrect& box);
    // Notes the claimed pieces [begin, end) as they stand on this picture, moved by `shift`.
    void note_claimed_pieces(std::size_t begin, std::size_t end, pixel_shift shift);
    // Goes on to the node after `node` in the walk's run, whose pixels were copied or not.
    void walk_run_next(const ceq* node, bool copied);
    std::vector<qv::platform::pixel_rect> claimed_pieces_;
    // Working lists of the plan, kept from paint to paint so that a paint allocates nothing.
    std::vector<reuse_candidate> candidates_;
    // Whether this paint may copy from the previous picture at all.
    bool copies_allowed_ = false;
    std::vector<qv::platform::pixel_rect> places_;
    std::vector<reuse_runs::member> run_members_;
    struct run_span {
        std::size_t begin, end;
        qv::platform::pixel_rect reach;
    };
    std::vector<run_span> run_spans_;
    std::vector<qv::platform::pixel_rect> rects_;
    ink_map arriving_;

    // Whether anything may have been drawn in r (logical pixels) on the work picture between the last
    // paint and this one (the caret, a selection), or the pictures are not known to agree.
    bool drawn_between_paints(dc_t* dc, const qv::platform::pixel_rect& r) const;
    bool drawn_between_paints(dc_t* dc) const;
    // Whether a copy to `rect` moving by `shift` would cover what this paint has drawn (or copied
    // with another shift).
    bool meets_drawn_ink(const qv::platform::pixel_rect& rect, pixel_shift shift) const;
    // Decides, before the erase, which nodes keep their pixels or have them copied: a node whose
    // pixels hold ink going away, or ink of its own the picture is not known to hold, or where a copy
    // will put other pixels, is drawn again instead (its painted mark is cleared).
    void plan_reuse(ceq* root, const myrect& origin, const myrect& painted_origin, bool copies_ahead);
    // The candidates found claim their ink, unless it was claimed with an unchanged ancestor that
    // is drawn again (moved by `shift`).
    struct claimed_with {
        pixel_shift shift;
    };
    void find_reuse_candidates(ceq* node, const myrect& origin, const myrect& painted_origin,
                               const claimed_with* ancestor, std::vector<reuse_candidate>& out);
    // Walks into a node drawn again (at its absolute box now and as painted): its children are
    // candidates in their turn.
    void walk_into_for_reuse(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor,
                             std::vector<reuse_candidate>& out);
    // Settles a node that is a candidate (noted), or out of sight or nudged (left alone): false when
    // it is to be walked into instead.
    bool settles_reuse(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor,
                       std::vector<reuse_candidate>& out);
    void note_redrawn(const ceq* node, pixel_shift shift);
    // Claims the pieces of ink of a node and its subtree as moving by `shift` (recording them in
    // claimed_pieces_), and answers the pixels they and the node's rectangle reach.
    qv::platform::pixel_rect claim_ink(ceq* node, const myrect& painted, pixel_shift shift);
    void claim_piece(ceq* owner, const qv::platform::pixel_rect& piece, pixel_shift shift);
    bool holds_unknown_ink(const ceq* node) const;
    // The places of a kept character's accents that stay where they are.
    void accent_rects_of(const reuse_candidate& c, std::vector<qv::platform::pixel_rect>& out) const;
    // Runs of the candidates: the end of the run from `begin`, and the pixels of its nodes.
    std::size_t run_end(std::size_t begin) const;
    qv::platform::pixel_rect run_reach(std::size_t begin, std::size_t end) const;
    // Reuses the candidates [begin, end), a run (with the pixels of its nodes, when known), whole
    // where it may and else in parts; with `ink_checked`, no ink in its rectangle goes another way.
    void reuse_run(std::size_t begin, std::size_t end, bool ink_checked, const qv::platform::pixel_rect* reach);
    // What stands in the way of reusing a run: a rectangle (when one is known), and whether it is the
    // first piece of ink the run met in the picture's order (left to right), all those before it
    // going the run's way.
    struct reuse_obstacle {
        qv::platform::pixel_rect rect;
        bool first_in_ink = false;
    };
    // Whether the candidates [begin, end) (one node, or a run with `reach` the pixels of them all)
    // may be reused as they are; if so they are noted as kept or copied. If not, `obstacle` (when
    // given) says what stands in the way.
    bool reuse_whole(std::size_t begin, std::size_t end, const qv::platform::pixel_rect& reach, bool ink_checked,
                     reuse_obstacle* obstacle);
    // A node the plan may not reuse whole is drawn again, or for a container walked into: its
    // children are candidates in their turn (their ink was claimed with it).
    void give_up_reuse(const reuse_candidate& c);
    // Puts the pixels of a node's run (or of the node alone) where they moved; false when what this
    // paint drew there would be covered.
    bool copy_pixels(dc_t* dc, const qv::platform::pixel_rect& reach, pixel_shift shift, const myrect& clip);
    // Around drawing a leaf, or what a container draws under or over its children: saves the pixels
    // of it that are already right, and puts them back afterwards (false: none to keep).
    bool save_kept_pixels(dc_t* dc, const ceq* node);
    void restore_kept_pixels(bool saved);
    // The pixels a node reused brings: its own rectangle and the ink of everything in it (a sign
    // may reach out of its template's extent), where it was painted.
    qv::platform::pixel_rect old_reach(ceq* node, const myrect& painted) const;
    // Notes the pieces of ink of a node kept or copied to `box`, as they stand on the picture now.
    void note_ink(ceq* node, const myrect& box);
    // What the work picture was drawn on since the last call (logical pixels); nothing on other contexts.
    qv::platform::pixel_rect take_drawn_bounds(dc_t* dc);
    void glyph_font(dc_t* dc, const myfont& font, int width, int height, std::uint8_t char_set);
    void fill_vertical_gap(dc_t* dc, const mychar& ext, int x, int y, int y_end);
    void fill_horizontal_gap(dc_t* dc, const mychar& ext, int baseline, int x, int x_end);
    void selection_rect(const myrect& pos, const myrect& ext, qv::platform::region& out) const;
};

// Marks, drawn in picture coordinates from a node's position rectangle and its extent.
void draw_box_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);
void draw_nudge_outline(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node,
                        bool solid);
void draw_baseline_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, int baseline,
                        const ceq* node);
void draw_center_line_mark(qv::platform::draw_context* dc, const myrect& pos, const myrect& ext, const ceq* node);
void draw_nesting_background(const ceqn* eqn, const ceqn_paint_state* state, qv::platform::draw_context* dc,
                             const myrect& pos, const myrect& ext, const ceq* node);

// The painted state of a node: whether its pixels stay valid, and its box as painted.
void ceq_update_painted_flag(ceq* node);
void ceq_save_painted_box(ceq* node);

// A layout rectangle as pixels, and an equation colour id as the colour painted (null when the id
// is not in the equation's table).
inline qv::platform::pixel_rect to_pixel_rect(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }
bool ceqn_paint_color(const ceqn* eqn, std::int32_t id, qv::platform::rgb_color& out);
// Set while an equation is drawn for vector output (metafiles, printing): element painting then
// draws plain lines where the screen gets filled figures.
bool is_vector_output();
void set_vector_output(bool on);
