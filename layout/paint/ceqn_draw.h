#pragma once
// The screen painter: composes an equation's picture in an off-screen bitmap, repaints only what
// changed since the previous paint (unchanged nodes keep their pixels, nodes that only moved are
// copied from the previous picture), draws the optional editing marks, and puts the caret and the
// selection highlight on the picture by inversion, so that taking them off again needs no repaint.
// What it drew of each node is its own record (paint_cache); the tree says only what changed.
//
// The walk passes each node's place down: an element draws its node at the node's box in its
// parent's frame, and the painter puts that frame's origin on the device context for the call.
//
// It sits above the elements it walks; what they draw with (glyphs, delimiter pieces, marks, the
// equation and its editing state) is its base, the glyph toolkit of layout/glyphs.
//
// Layout units are pixels here: on screen the equation's scale is the zoom percentage, so a point
// at 100 % is one pixel.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/paint/ink_map.h"
#include "layout/paint/paint_cache.h"
#include "layout/paint/reuse_plan.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"
#include "platform/draw/region.h"

class ceqn;

// Colours of the nesting display and of the maximum-width line.
inline constexpr qv::platform::rgb_color k_nesting_caret_box_color{225, 225, 225};
inline constexpr qv::platform::rgb_color k_nesting_box_color{192, 192, 192};
inline constexpr qv::platform::rgb_color k_nesting_shadow_color{100, 100, 100};
inline constexpr qv::platform::rgb_color k_nesting_light_color{230, 230, 230};
inline constexpr qv::platform::rgb_color k_max_width_color{255, 0, 0};

// The picture is shown this many pixels in from the window's top-left corner.
inline constexpr int k_window_margin = 3;

class ceqn_draw : public glyph_painter {
public:
    ceqn_draw();
    ~ceqn_draw();
    ceqn_draw(const ceqn_draw&) = delete;
    ceqn_draw& operator=(const ceqn_draw&) = delete;

    // Off-screen buffers at the size of the equation's bounds.
    void release_buffers();
    bool resize_buffers(dc_t* reference);
    // Repaints the current picture; 0 when nothing was done, else the scale painted.
    int paint();
    // Whitens the margin strips of a window whose origin is (-3, -3) and copies the picture in.
    int copy_to_window(qv::platform::memory_dc* window);
    int blit_to(dc_t* dc, int x, int y);

    // The tree without marks and without reusing anything, its root's frame at `target`'s top-left;
    // only what meets `clip` (default: the target) is drawn.
    void draw_equation_plain(dc_t* dc, const myrect& target, const myrect* clip = nullptr);
    void draw_subtree(dc_t* dc, ceq* node);
    // Draws a node's own marks (not its children) where its box says, in the context's coordinates.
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

    // Where the previous picture may not hold the last paint yet (device pixels): it takes those
    // places from the work picture only when a paint is to copy from them, or before something is
    // drawn over them between paints. Everywhere else it holds what the work picture held when the
    // last paint ended.
    std::span<const qv::platform::pixel_rect> previous_picture_behind() const { return previous_stale_; }

    std::uint8_t buffers_ready = 0;
    std::unique_ptr<qv::platform::memory_dc> work_dc;
    std::unique_ptr<qv::platform::memory_dc> previous_dc;
    std::unique_ptr<qv::platform::bitmap> work_bitmap;
    std::unique_ptr<qv::platform::bitmap> previous_bitmap;
    std::uint32_t last_blink_tick = 0;

private:
    // The tree, incrementally and with marks, over the background erase_background left. `origin` is
    // the rectangle whose top-left is the root's frame now, `painted_origin` the same at the last paint.
    void draw_equation(dc_t* dc, const myrect& origin, const myrect& painted_origin);
    // Paints the part of the bounds that no reusable node covers: the equation's background colour
    // inside the origin rectangle when it has one, white elsewhere.
    // On the work picture, the runs going ahead are copied first.
    void erase_background(dc_t* dc, ceq* root, const myrect& origin, const myrect& painted_origin);
    // A node of the incremental walk, its frame (its parent's box, absolute) at `origin` and as painted
    // at `painted_origin`; answers the node after it. A nudged part is drawn displaced by its nudge
    // (`nudged_by`, in layout units) and recorded as painted there, without a nudge.
    ceq* draw_tree_with_marks(dc_t* dc, ceq* node, const myrect& origin, const myrect& painted_origin,
                              const myrect& clip, const mypoint* nudged_by = nullptr);
    void draw_nudged_node(dc_t* dc, const myrect& origin, const myrect& painted_origin, ceq* node);
    // A node and its subtree, plainly, its frame at `origin`.
    void draw_tree(dc_t* dc, ceq* node, const myrect& origin, const myrect& clip);
    // An element's own drawing, and what a container draws under and over its children, in the frame
    // whose top-left is (x, y).
    void draw_element_at(dc_t* dc, ceq* node, int x, int y);
    void draw_children_at(dc_t* dc, ceq* node, int x, int y, bool over);
    // What the painter notes of a node it drew: whether its pixels stay valid, and its box as painted.
    void note_painted(ceq* node);
    // `record`: the node's own record, when the caller has it at hand.
    void save_painted_box(ceq* node, const mypoint& nudge, const mypoint& displaced = {},
                          painted_node* record = nullptr);
    // The boxes of a character's accents as painted (they are not its children).
    void save_painted_accent_boxes(const cinfo_char* info);

    // What this painter drew of each node, and of the picture: its bounds and scale, and where the
    // equation was drawn from.
    paint_cache painted_;
    myrect painted_bounds_;
    int painted_scale_ = 0;
    mypoint painted_origin_;
    // Whether this paint may take pixels from the previous picture at all.
    bool copies_allowed_ = false;
    // Whether this paint draws marks over every node (bounds, baselines, centre lines): nodes copied
    // are then drawn over too.
    bool marks_over_nodes_ = false;
    // Rectangles of the work picture (device pixels) that may hold pixels other than white; the
    // rest is still white from an earlier erase, so erasing there again would change nothing.
    std::vector<qv::platform::pixel_rect> work_ink_;
    // Working lists of the erase, kept from paint to paint so that it allocates nothing.
    std::vector<qv::platform::pixel_rect> erase_kept_;
    std::vector<qv::platform::pixel_rect> erase_kept_device_;
    std::vector<qv::platform::pixel_rect> erase_sorted_kept_;
    std::vector<qv::platform::pixel_rect> erase_inked_;
    // What the erase whitens, when cut_erase made it: rectangles, and the next list while cutting.
    std::vector<qv::platform::pixel_rect> erase_cut_;
    std::vector<qv::platform::pixel_rect> erase_cut_next_;
    // The places `inked` (cut to `bounds`) less the places `kept`, in erase_cut_ as rectangles that
    // cover the same pixels; false when they come to too many (a region is made instead).
    bool cut_erase(std::span<const qv::platform::pixel_rect> inked, std::span<const qv::platform::pixel_rect> kept,
                   const qv::platform::pixel_rect& bounds);
    // The buffers were (re)made: their pictures are not known to agree, so the next paint erases and
    // copies the whole picture.
    bool buffers_fresh_ = true;
    // Where the previous picture may not hold what the last paint left on the work picture (device
    // pixels). A paint leaves what it changed there, rather than copy it all over after every paint;
    // the previous picture is brought up to date from the work picture only where a copy is to read
    // it, or where something is about to be drawn on the work picture between paints.
    std::vector<qv::platform::pixel_rect> previous_stale_;
    std::vector<qv::platform::pixel_rect> previous_stale_rest_;
    static constexpr std::size_t k_most_stale_places = 64;
    void note_previous_stale(const qv::platform::dirty_area& changed);
    // What a paint changed, what was drawn between paints, and an area just taken from the work
    // picture: kept from paint to paint, so that taking them allocates nothing.
    qv::platform::dirty_area paint_changed_;
    qv::platform::dirty_area paint_between_;
    qv::platform::dirty_area paint_taken_;
    // Brings the previous picture up to date within `device` (or everywhere), from the work picture,
    // which must still hold there what the last paint left.
    void settle_previous(const qv::platform::pixel_rect& device);
    void settle_previous_everywhere();
    // The previous picture takes the work picture's pixels in `device`.
    void previous_takes(const qv::platform::pixel_rect& device);
    // Before the painter draws between paints on `dc` within `logical` (its logical pixels, grown by
    // a pixel on every side): the previous picture takes what the work picture holds there first.
    void settle_before_drawing(dc_t* dc, const qv::platform::pixel_rect& logical);
    bool previous_stale_meets(const qv::platform::pixel_rect& device) const;
    bool previous_stale_meets_any(const qv::platform::dirty_area& device) const;
    // While a paint draws: where the work picture was drawn on since the last paint (elsewhere it
    // held what the last paint left when this one began). Null outside a paint, or when the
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
    // Adds a piece of ink a node drew to next_ink_.
    void note_next_ink(const qv::platform::pixel_rect& piece);
    // Which nodes this paint keeps or copies (made before the erase).
    reuse_plan plan_{painted_, last_ink_, next_ink_};
    // The parts of an unchanged node being drawn again whose pixels are already right, and the picture
    // that holds those while it is drawn.
    std::vector<qv::platform::pixel_rect> saved_areas_;
    std::unique_ptr<qv::platform::memory_dc> scratch_dc_;
    std::unique_ptr<qv::platform::bitmap> scratch_bitmap_;
    using copy_run = reuse_runs::copy_run;
    // The run the walk is going through: its node expected next (a sibling of the one before), and
    // whether the pixels of that node came with a copy made earlier in the run.
    struct walk_run {
        const copy_run* run = nullptr;
        std::size_t member = 0;
        const ceq* next = nullptr;
        bool copied = false;
    };
    walk_run walk_run_;
    // A node drawn before a run copied ahead put ink where the run's ink is: the run's ink went under
    // it rather than over it. The picture is then painted afresh.
    bool ahead_out_of_order_ = false;
    void check_ahead_order(const qv::platform::pixel_rect& ink, const pixel_shift* redrawn_moving_by);
    // Copies the runs going ahead, before the erase: within the work picture where their pixels still
    // are (in an order that reads each before another copy writes over it), else from the previous
    // picture. The walk's own copies read the previous picture, brought up to date for them first.
    void copy_runs_ahead();
    struct copy_ahead {
        copy_run* run;
        qv::platform::pixel_rect from;  // its pixels on the last picture, and where they land
        qv::platform::pixel_rect to;
        bool from_previous = false;
        bool done = false;
    };
    std::vector<copy_ahead> copies_ahead_;
    // The run kept the walk passes over: the nodes from `next` up to `last`, and the plan's records
    // of those still ahead, in order.
    struct walk_kept {
        const ceq* next = nullptr;
        const ceq* last = nullptr;
        std::span<const reuse_runs::kept_record> records;
    };
    walk_kept walk_kept_;
    // Passes over `child` (its parent's box absolute at `parent_box`, and as painted at
    // `parent_painted`) when it is a node of a run kept or copied already, and with `through_run` over
    // the run's nodes after it too, in one go: it only notes that their pixels are where their boxes
    // are. Answers the node after the last one passed over; `child` itself when it passes over none.
    ceq* pass_over(ceq* child, const myrect& parent_box, const myrect& parent_painted, bool through_run);
    // Copies the pixels of `node` (at its absolute box) and of the nodes after it in its run (the
    // member-th of `run`), if nothing this paint drew is in the way, and notes the run's place in the
    // walk.
    bool copy_run_from(dc_t* dc, ceq* node, const myrect& box, const copy_run& run, std::size_t member,
                       const myrect& clip);
    // Notes the run's pieces of ink from its member-th node on where they now stand, and the walk's
    // place in the run, copied.
    void note_run_copied(ceq* node, const myrect& box, const copy_run& run, std::size_t member);
    // Notes a node of the walk's run whose pixels came with a copy made earlier in the run (its box
    // absolute), and goes on to the next.
    void note_run_member_copied(ceq* node, const myrect& box);
    // Goes on to the node after `node` in the walk's run, whose pixels were copied or not.
    void walk_run_next(const ceq* node, bool copied);

    // Whether anything may have been drawn in r (logical pixels) on the work picture between the last
    // paint and this one (the caret, a selection), or the pictures are not known to agree.
    bool drawn_between_paints(dc_t* dc, const qv::platform::pixel_rect& r) const;
    bool drawn_between_paints(dc_t* dc) const;
    // Whether a copy to `rect` moving by `shift` would cover what this paint has drawn (or copied
    // with another shift).
    bool meets_drawn_ink(const qv::platform::pixel_rect& rect, pixel_shift shift) const;
    // Puts the pixels of a node's run (or of the node alone) where they moved; false when what this
    // paint drew there would be covered.
    bool copy_pixels(dc_t* dc, const qv::platform::pixel_rect& reach, pixel_shift shift, const myrect& clip,
                     const qv::platform::memory_dc* from = nullptr);
    // Around drawing a leaf, or what a container draws under or over its children (at its absolute
    // box): saves the pixels of it that are already right, and puts them back afterwards (false: none
    // to keep).
    bool save_kept_pixels(dc_t* dc, const ceq* node, const myrect& box);
    void restore_kept_pixels(bool saved);
    // What the work picture was drawn on since the last call (logical pixels); nothing on other contexts.
    qv::platform::pixel_rect take_drawn_bounds(dc_t* dc);
    void selection_rect(const myrect& pos, const myrect& ext, qv::platform::region& out) const;
};

// The nesting display under a box or a matrix, in picture coordinates from its position rectangle and
// its extent.
void draw_nesting_background(const ceqn* eqn, const ceqn_paint_state* state, qv::platform::draw_context* dc,
                             const myrect& pos, const myrect& ext, const ceq* node);
