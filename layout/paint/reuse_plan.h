#pragma once
// Which nodes a paint reuses: kept where their pixels are, or copied from the previous picture to
// where they moved. The rest are drawn afresh over the erased background. The plan is made before
// the erase; the drawing walk then asks it which runs to keep or copy and which unchanged nodes it
// draws again.
//
// The rectangle a node keeps (or copies) holds its ink: a drawn character's is that ink alone, any
// other node's reaches a pixel beyond its extent too. Glyphs are set close, so it may hold the edges
// of its neighbours' ink as well. That is only sound while every piece of ink in it goes the same way
// as the node: a neighbour that moves off, changes or goes leaves its old pixels behind in a kept
// rectangle, and a copy would carry them along. The picture's ink is known piece by piece from the
// last paint (ink_map); each node reused claims its own pieces, and a node whose rectangle meets ink
// not going its way is drawn again instead.
//
// Neighbouring siblings going the same way are asked as one run (reuse_runs): one rectangle kept,
// or copied, for a row of unchanged letters, split only where something stands in the way. A run
// copied that nothing drawn this paint comes near is copied before the walk draws anything, so
// that the erase need not whiten its place first.
//
// Rectangles are absolute (the walk's boxes, the picture's logical pixels).

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "layout/paint/ink_map.h"
#include "layout/paint/paint_cache.h"
#include "layout/paint/reuse_runs.h"
#include "platform/draw/pixel_rect.h"

class reuse_plan {
public:
    using copy_run = reuse_runs::copy_run;

    // The plan reads the painter's records of the nodes (and marks those it gives up as drawn
    // again), claims the pieces of ink of the last picture, and notes the pieces the next picture
    // keeps.
    reuse_plan(paint_cache& painted, ink_map& last_ink, std::vector<qv::platform::pixel_rect>& next_ink)
        : painted_(painted), last_ink_(last_ink), next_ink_(next_ink) {}
    reuse_plan(const reuse_plan&) = delete;
    reuse_plan& operator=(const reuse_plan&) = delete;

    // The pictures a paint goes between: this one's bounds, the last one's, whether this one may
    // take pixels from the last one at all, and whether it draws marks over every node (bounds,
    // baselines, centre lines).
    struct pictures {
        myrect bounds;
        myrect painted_bounds;
        bool copies_allowed = false;
        bool marks_over_nodes = false;
    };
    // Forgets the last plan; nothing is reused.
    void clear();
    // Decides which nodes of the tree under `root` (its box at `origin`, painted at `painted_origin`)
    // keep their pixels or have them copied: a node whose pixels hold ink going away, or ink of its
    // own the picture is not known to hold, or where a copy will put other pixels, is drawn again
    // instead. With `copies_ahead`, runs that nothing drawn comes near are copied before the walk.
    void make(const pictures& at, ceq* root, const myrect& origin, const myrect& painted_origin, bool copies_ahead);

    // The rectangles of the nodes kept where they are, which the erase leaves alone.
    const std::vector<qv::platform::pixel_rect>& kept_rects() const { return kept_rects_; }
    const reuse_runs& runs() const { return runs_; }
    // Runs copied before anything is drawn: no other copy lands where they do and nothing is kept
    // there, so the erase leaves their places alone (the copy covers them whole). A run's nodes near
    // a node the walk will draw are copied in the walk instead, in their turn. The painter drops a
    // run it could not copy after all (copy_run::ahead).
    const std::vector<copy_run*>& runs_ahead() const { return runs_ahead_; }
    // The runs kept in place that the walk has not reached yet, with their pieces of ink. A node drawn
    // before one of them (a zero-width mark put back before a letter that stayed) that puts ink where
    // the run's ink is went over it rather than under it: the picture must then be painted afresh.
    // The walk says when it reaches a node (a kept run's first node ends its watch) and asks whether
    // ink it drew meets a run still ahead.
    void reach_kept(const ceq* node) {
        if (!kept_later_.empty()) std::erase_if(kept_later_, [&](const kept_later& k) { return k.first == node; });
    }
    bool meets_kept_later(const qv::platform::pixel_rect& ink) const;
    // Where a run copied from its first node lands in this picture.
    qv::platform::pixel_rect place_of(const copy_run& run) const;

    // Unchanged nodes drawn again this paint, with how far they moved (null: not one of them; the
    // answer is good until another node is noted). The walk adds the ones it could not copy after all.
    const pixel_shift* redrawn(const ceq* node) const { return redrawn_.find(node); }
    bool any_redrawn() const { return !redrawn_.empty(); }
    // The nodes inside it that are always drawn afresh (a stretchy sign) are drawn again with it,
    // moved as it moved: the copies of its other children bring their old pixels along.
    void note_redrawn_in_walk(ceq* node, pixel_shift shift);

    // The pieces of ink the plan's nodes claimed, in the order they claimed them.
    std::span<const qv::platform::pixel_rect> claimed_pieces() const {
        return std::span<const qv::platform::pixel_rect>(claimed_pieces_).first(claimed_count_);
    }
    // Notes the claimed pieces [begin, end) as they stand on this picture, moved by `shift`; `within`,
    // when given, holds them all before they move.
    void note_claimed_pieces(std::size_t begin, std::size_t end, pixel_shift shift,
                             const qv::platform::pixel_rect* within = nullptr);
    // Notes the pieces of ink of a node kept or copied to `box`, as they stand on the picture now.
    void note_ink(ceq* node, const myrect& box);
    // The pixels a node reused brings: its own rectangle and the ink of everything in it (a sign
    // may reach out of its template's extent), where it was painted.
    qv::platform::pixel_rect old_reach(ceq* node, const myrect& painted) const;

private:
    // A node whose pixels the plan means to reuse, with its box now and as painted (absolute).
    struct candidate {
        ceq* node;
        painted_node* record;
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
        // A stretch of plain siblings (characters without accents and spaces) going one way is one
        // candidate: `node` its first, `last` its last, its nodes [members_begin, members_end) in
        // stretch_members_, `reach` and the pieces theirs together. A single node is its own last.
        ceq* last = nullptr;
        std::size_t members_begin = 0;
        std::size_t members_end = 0;
        // One of its nodes meant to keep ink the picture is not known to hold.
        bool unknown = false;
        // Tried already in parts (a stretch taken apart): the loop over the candidates found late
        // passes over it.
        bool done = false;
        // Its pieces of ink as they lie in the last picture's ink map, when they lie there one after
        // another: [ink_begin, ink_end) in the map's order (none when not known).
        std::size_t ink_begin = 0;
        std::size_t ink_end = 0;
        bool is_stretch() const { return members_end - members_begin > 1; }
    };
    // The candidates found claim their ink, unless it was claimed with an unchanged ancestor that
    // is drawn again (moved by `shift`).
    struct claimed_with {
        pixel_shift shift;
    };
    void find_candidates(ceq* node, const myrect& origin, const myrect& painted_origin, const claimed_with* ancestor);
    // Notes the stretch of plain siblings from `first` (their parent's box at `box`, as painted at
    // `painted`) that are candidates going one way, as one candidate, and answers the node after it;
    // `first` itself when it starts none (it is not a plain node, or is not reused as it is).
    ceq* take_stretch(ceq* first, const myrect& box, const myrect& painted);
    // The nodes of a stretch, noted in stretch_members_ with their pieces of ink claimed: where it
    // goes, the pixels of them all, whether they all stay where they were, whether one claimed ink
    // the picture is not known to hold, and the node after it.
    struct stretch {
        pixel_shift shift;
        qv::platform::pixel_rect reach;
        bool all_stay = true;
        bool unknown = false;
        ceq* after = nullptr;
        // Its pieces in the ink map, when they lie one after another there (else none).
        std::size_t ink_begin = 0;
        std::size_t ink_end = 0;
    };
    // Gathers it when it lies wholly inside this picture and the last (else notes nothing: false).
    bool gather_stretch_inside(ceq* first, const myrect& box, const myrect& painted, stretch& found);
    // Gathers it anywhere, node by node.
    void gather_stretch_anywhere(ceq* first, const myrect& box, const myrect& painted, stretch& found);
    // Walks into a node drawn again (at its absolute box now and as painted): its children are
    // candidates in their turn.
    void walk_into(ceq* node, const myrect& box, const myrect& painted, const claimed_with* ancestor);
    // Settles a node that is a candidate (noted), or out of sight or nudged (left alone): false when
    // it is to be walked into instead.
    bool settles(ceq* node, painted_node* record, const myrect& box, const myrect& painted,
                 const claimed_with* ancestor);
    void note_redrawn(const ceq* node, pixel_shift shift);
    // Notes the nodes of the subtree under `node` that do not hold their pixels (passing over nudged
    // parts, drawn afresh on their own) as drawn again moved by `shift`.
    void note_drawn_afresh_under(ceq* node, pixel_shift shift);
    // Claims the pieces of ink of a node and its subtree as moving by `shift` (recording them in
    // claimed_pieces_), and answers the pixels they and the node's rectangle reach. `ink` is the node's own.
    qv::platform::pixel_rect claim_ink(ceq* node, const myrect& ink, const myrect& painted, pixel_shift shift);
    // The same for a node other than a character without accents.
    qv::platform::pixel_rect claim_subtree_ink(ceq* node, const myrect& ink, const myrect& painted, pixel_shift shift);
    // False when the picture is not known to hold the piece.
    bool claim_piece(ceq* owner, const qv::platform::pixel_rect& piece, pixel_shift shift);
    // A piece the owner means to keep that the picture is not known to hold.
    void note_unknown_ink(ceq* owner);
    bool holds_unknown_ink(const ceq* node) const { return !unknown_ink_.empty() && unknown_ink_.contains(node); }
    // The places of a kept character's accents that stay where they are.
    void accent_rects_of(const candidate& c, std::vector<qv::platform::pixel_rect>& out) const;
    // Runs of the candidates: the end of the run from `begin`, and the pixels of its nodes.
    std::size_t run_end(std::size_t begin) const;
    qv::platform::pixel_rect run_reach(std::size_t begin, std::size_t end) const;
    // Reuses the candidates [begin, end), a run (with the pixels of its nodes, when known), whole
    // where it may and else in parts; with `ink_checked`, no ink in its rectangle goes another way.
    void reuse_run(std::size_t begin, std::size_t end, bool ink_checked, const qv::platform::pixel_rect* reach);
    // What stands in the way of reusing a run: a rectangle (when one is known), and whether it is the
    // first piece of ink the run met in the picture's order (left to right), all those before it
    // going the run's way.
    struct obstacle {
        qv::platform::pixel_rect rect;
        bool first_in_ink = false;
        // The last picture cut the ink of some of the run's nodes at its edge.
        bool at_edge = false;
    };
    // Whether the pixels `reach` of the last picture, moved by `shift`, may be copied: every one of
    // them that lands in this picture was in the last one (a part the last picture cut at its edge
    // may only land outside this one, as a glyph's edge left of the picture does when it moves down).
    bool lands_whole(const qv::platform::pixel_rect& reach, pixel_shift shift) const;
    // The stretch `which`, not reused whole, is tried in parts, as a run: its nodes left of what
    // stood in the way (when all the ink before it goes the stretch's way) as one, the nodes it meets
    // one by one, and the nodes between and after as stretches again.
    void take_apart(std::size_t which, const obstacle& in_the_way);
    // The pixels of the nodes [begin, end) of stretch_members_ together.
    qv::platform::pixel_rect reach_of_members(std::size_t begin, std::size_t end) const;
    // Adds the candidate for the nodes [begin, end) of stretch_members_ from the stretch `from`
    // (`reach`, when given, the pixels of those nodes together).
    void add_part(const candidate& from, std::size_t begin, std::size_t end, bool joins,
                  const qv::platform::pixel_rect* reach = nullptr);
    // Whether the candidates [begin, end) (one node, or a run with `reach` the pixels of them all)
    // may be reused as they are; if so they are noted as kept or copied. If not, `in_the_way` (when
    // given) says what stands in the way.
    bool reuse_whole(std::size_t begin, std::size_t end, const qv::platform::pixel_rect& reach, bool ink_checked,
                     obstacle* in_the_way);
    // A node the plan may not reuse whole is drawn again, or for a container walked into: its
    // children are candidates in their turn (their ink was claimed with it).
    void give_up(const candidate& c);
    // Where the nodes the walk will draw may put ink of their own (their rectangles grown by a margin
    // for a glyph reaching out of its box); a run copied ahead lies out of them. A nudged part may
    // draw anywhere: no run is copied ahead. `redrawn_leaf`: the node is an unchanged leaf drawn
    // again moved by that shift, which a run going the same way need not keep out of (below).
    void note_drawn_estimate(const ceq* node, const myrect& box, const pixel_shift* redrawn_leaf = nullptr);
    // After the plan: splits the runs into the parts that go ahead and those that do not (when
    // copies ahead are allowed), and chooses the runs copied ahead.
    void finish_run_copies(bool copies_ahead);

    paint_cache& painted_;
    ink_map& last_ink_;
    std::vector<qv::platform::pixel_rect>& next_ink_;
    pictures at_;
    // The last picture's bounds, in pixels.
    qv::platform::pixel_rect last_picture_;

    std::vector<qv::platform::pixel_rect> kept_rects_;
    reuse_runs runs_;
    std::vector<copy_run*> runs_ahead_;
    struct kept_later {
        const ceq* first;
        std::size_t pieces_begin;
        std::size_t pieces_end;
    };
    std::vector<kept_later> kept_later_;
    // The nodes drawn again and how far they moved, in an open-addressed table kept from paint to
    // paint: a paint draws few of them again, and a hash table emptied and filled again allocated
    // and freed an entry for each (some hundredths of a small edit's paint). Clearing it visits only
    // the slots used.
    class redrawn_nodes {
    public:
        const pixel_shift* find(const ceq* node) const {
            if (used_.empty()) return nullptr;
            for (std::size_t i = home_of(node, mask_);; i = (i + 1) & mask_) {
                const slot& s = slots_[i];
                if (s.node == node) return &s.shift;
                if (s.node == nullptr) return nullptr;
            }
        }
        // Notes the node moved by `shift` unless it is noted already (the first shift stays).
        void add(const ceq* node, pixel_shift shift);
        bool empty() const { return used_.empty(); }
        void clear();

    private:
        struct slot {
            const ceq* node = nullptr;
            pixel_shift shift;
        };
        static std::size_t home_of(const ceq* node, std::size_t mask) {
            // An address's low bits are alike in every node (its alignment): the slot comes from the
            // upper half of the product, which all of them stir.
            const std::uint64_t mixed =
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
            return static_cast<std::size_t>(mixed >> 32) & mask;
        }
        void grow();
        std::vector<slot> slots_;
        std::size_t mask_ = 0;
        // The slots used, in the order the nodes were noted.
        std::vector<std::size_t> used_;
    };
    redrawn_nodes redrawn_;
    // The first claimed_count_ are the pieces claimed; the list only grows, so that adding one to it
    // is a store (the walks add one for most nodes).
    std::vector<qv::platform::pixel_rect> claimed_pieces_;
    std::size_t claimed_count_ = 0;
    // Makes the list hold `count` pieces at least.
    void room_for_pieces(std::size_t count);
    // Nodes whose own ink the picture is not known to hold, and those with their ancestors.
    std::unordered_set<const ceq*> unknown_own_ink_;
    std::unordered_set<const ceq*> unknown_ink_;
    // An unchanged leaf drawn again where it moved draws the very pixels its old ones moved by its
    // shift. A run copied ahead with that shift brings those old pixels along where the two meet, in
    // the order they were painted, and the walk puts them back over the leaf's new drawing
    // (ceqn_draw::save_kept_pixels): such a run may go ahead even where the leaf will draw.
    struct drawn_estimate {
        qv::platform::pixel_rect rect;
        pixel_shift shift;
        bool redrawn_leaf = false;
    };
    std::vector<drawn_estimate> drawn_estimates_;
    bool nudged_part_ = false;
    // Working lists, kept from paint to paint so that a paint allocates nothing.
    std::vector<candidate> candidates_;
    // The first stretch_count_ are the nodes of the stretches; the list only grows. It stays as it
    // is once the candidates are found (the children of nodes given up claim their ink with them,
    // in no stretch), so that a run copied may name its nodes in it.
    std::vector<reuse_runs::member> stretch_members_;
    std::size_t stretch_count_ = 0;
    void grow_stretch_members();
    std::vector<qv::platform::pixel_rect> places_;
    struct run_span {
        std::size_t begin, end;
        qv::platform::pixel_rect reach;
    };
    std::vector<run_span> run_spans_;
    std::vector<qv::platform::pixel_rect> rects_;
    ink_map arriving_;
};
