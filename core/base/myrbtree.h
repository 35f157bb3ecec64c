#pragma once
// A red-black tree of keys (pointers) ordered by a compare callback, with top-down single-pass
// insertion. The header node has a null key and holds the root as its left child. Nodes live on
// the ordinary heap. clear() drops the header too: call reset() before using the tree again.

#include <cstdint>

template <typename T>
class myrbtree {
public:
    struct node {
        std::uint8_t red;
        T key;
        node* left;
        node* right;
    };
    // (key, stored key) -> negative, 0 or positive.
    using compare_fn = std::int16_t (*)(T key, T node_key);
    using release_fn = void (*)(T key);

    myrbtree(compare_fn compare, release_fn release) : header_(new node{}), compare_(compare), release_(release) {}
    myrbtree(const myrbtree&) = delete;
    myrbtree& operator=(const myrbtree&) = delete;
    virtual ~myrbtree() {
        if (header_ != nullptr) clear();
    }

    // False without a header, for a null key or for a key equal to a stored one.
    bool insert(T key) {
        if (header_ == nullptr || key == T{} || compare_ == nullptr) return false;
        node* x = header_;
        node* parent = header_;
        node* grand = header_;
        node* great = header_;
        for (;;) {
            great = grand;
            grand = parent;
            parent = x;
            x = goes_left(key, x) ? x->left : x->right;
            if (x == nullptr) break;
            if (compare_(key, x->key) == 0) return false;
            // Splitting full nodes on the way down keeps room for the new red leaf.
            if (is_red(x->left) && is_red(x->right)) reorient(key, x, parent, grand, great);
        }
        x = new node{};
        x->key = key;
        if (goes_left(key, parent)) {
            parent->left = x;
        } else {
            parent->right = x;
        }
        reorient(key, x, parent, grand, great);
        return true;
    }

    node* find(T key) const {
        if (header_ == nullptr || compare_ == nullptr) return nullptr;
        node* n = header_->left;
        while (n != nullptr) {
            const std::int16_t c = compare_(key, n->key);
            if (c == 0) return n;
            n = c < 0 ? n->left : n->right;
        }
        return nullptr;
    }

    // Releases every node in post-order, the header included; afterwards the tree has no header.
    void clear() {
        destroy(header_);
        header_ = nullptr;
    }

    // Gives the tree a new, empty header (clearing what it held).
    void reset() {
        if (header_ != nullptr) clear();
        header_ = new node{};
    }

    const node* root() const { return header_ != nullptr ? header_->left : nullptr; }
    bool has_header() const { return header_ != nullptr; }

protected:
    node* header_;
    compare_fn compare_;
    release_fn release_;

private:
    static bool is_red(const node* n) { return n != nullptr && n->red != 0; }

    // The header has no key: everything lies to its left.
    bool goes_left(T key, const node* n) const { return n == header_ || compare_(key, n->key) < 0; }

    // Rotates y's child on the key's side with that child's own child on the key's side; answers
    // the node that takes the child's place.
    node* rotate(T key, node* y) {
        node*& slot = goes_left(key, y) ? y->left : y->right;
        node* c = slot;
        node* g;
        if (compare_(key, c->key) < 0) {
            g = c->left;
            c->left = g->right;
            g->right = c;
        } else {
            g = c->right;
            c->right = g->left;
            g->left = c;
        }
        slot = g;
        return g;
    }

    // x turns red with black children; a red parent then needs one rotation, or two for a zig-zag.
    void reorient(T key, node*& x, node*& parent, node* grand, node* great) {
        x->red = 1;
        if (x->left != nullptr) x->left->red = 0;
        if (x->right != nullptr) x->right->red = 0;
        if (is_red(parent)) {
            grand->red = 1;
            if (goes_left(key, grand) != goes_left(key, parent)) parent = rotate(key, grand);
            x = rotate(key, great);
            x->red = 0;
        }
        header_->left->red = 0;
    }

    void destroy(node* n) {
        if (n == nullptr) return;
        destroy(n->left);
        destroy(n->right);
        if (release_ != nullptr && n->key != T{}) release_(n->key);
        delete n;
    }
};
