// The zoom an equation is laid out at (its scale, in percent of the size on screen): the one range
// every zoom is kept within, the one reading of a zoom given as text, and the one place the scale
// changes, for good (the view's zoom) or for the length of one picture (ceqn_scoped_scale).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class ceqn;

// Zooms an equation is laid out and drawn at (percent).
inline constexpr int ceqn_zoom_least = 10;
inline constexpr int ceqn_zoom_most = 3200;

bool ceqn_zoom_in_range(long long percent);
// A zoom given as text: decimal digits only (no sign, space or "%"), within the range; none for
// anything else.
std::optional<int> ceqn_parse_zoom(std::string_view text);

// Sets the equation's scale and, with `lay_out`, lays its tree (if any) out afresh at it. Every
// change of the scale comes through here.
void ceqn_set_scale(ceqn& eqn, std::uint32_t scale, bool lay_out = true);

// Keeps an equation's scale across a scope that lays it out at another (a picture, a print, an
// export at its own zoom): at the end the scale comes back, and the tree is laid out at it again and
// marked changed, so that the screen shows it afresh. An equation never laid out (scale 0) is not
// laid out at 0, and one still laid out at its own scale is not laid out a second time.
class ceqn_scoped_scale {
public:
    // Only keeps the scale; the scope sets the one it draws at.
    explicit ceqn_scoped_scale(ceqn& eqn);
    // Keeps the scale and lays the equation out at `scale` at once.
    ceqn_scoped_scale(ceqn& eqn, std::uint32_t scale);
    ~ceqn_scoped_scale();
    ceqn_scoped_scale(const ceqn_scoped_scale&) = delete;
    ceqn_scoped_scale& operator=(const ceqn_scoped_scale&) = delete;

    std::uint32_t kept() const { return saved_; }

private:
    ceqn& eqn_;
    std::uint32_t saved_;
};
