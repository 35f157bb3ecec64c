#include "convert/tree/boxes/ml_enclosure.h"

#include <array>

namespace {

// A rule as thick as a fraction bar, and the room a frame leaves around what it holds.
constexpr char kLine[] = "0.067em solid";
constexpr char kRoom[] = "0.2em";

// The sides each notation draws, as CSS names them.
enum Side : unsigned { kTop = 1, kRight = 2, kBottom = 4, kLeft = 8, kAllSides = 15 };

struct Notation {
    std::string_view name;
    unsigned sides;
    std::string_view radius;  // rounded corners of a frame, empty for none
    std::string_view strike;  // the direction of a line drawn across, empty for none
};

// A strike is a band of the text's colour across the middle of a gradient: the band of a gradient towards a
// corner runs through the two other corners.
constexpr std::array<Notation, 13> kNotations = {{
    {"box", kAllSides, "", ""},
    {"roundedbox", kAllSides, "0.3em", ""},
    {"circle", kAllSides, "50%", ""},
    {"top", kTop, "", ""},
    {"bottom", kBottom, "", ""},
    {"left", kLeft, "", ""},
    {"right", kRight, "", ""},
    {"actuarial", kTop | kRight, "", ""},
    {"longdiv", kTop | kLeft, "", ""},
    {"horizontalstrike", 0, "", "to bottom"},
    {"verticalstrike", 0, "", "to right"},
    {"updiagonalstrike", 0, "", "to top left"},
    {"downdiagonalstrike", 0, "", "to top right"},
}};

const Notation* Find(std::string_view name) {
    for (const Notation& notation : kNotations)
        if (notation.name == name) return &notation;
    return nullptr;
}

std::string Band(std::string_view direction) {
    const std::string from = "calc(50% - 0.033em)";
    const std::string to = "calc(50% + 0.033em)";
    return "linear-gradient(" + std::string(direction) + ",transparent " + from + ",currentColor " + from + " " + to +
           ",transparent " + to + ")";
}

}  // namespace

std::string cml_enclosure_css(std::string_view notations) {
    unsigned sides = 0;
    std::string_view radius;
    std::string bands;
    for (std::size_t at = 0; at < notations.size();) {
        const std::size_t end = std::min(notations.find(' ', at), notations.size());
        if (const Notation* notation = Find(notations.substr(at, end - at))) {
            sides |= notation->sides;
            if (!notation->radius.empty()) radius = notation->radius;
            if (!notation->strike.empty()) bands += (bands.empty() ? "" : ",") + Band(notation->strike);
        }
        at = end + 1;
    }
    std::string css;
    const auto add = [&css](std::string_view property, std::string_view value) {
        css += property;
        css += ':';
        css += value;
        css += ';';
    };
    if (sides == kAllSides) {
        add("border", kLine);
        add("padding", kRoom);
    } else {
        constexpr std::array<std::pair<Side, std::string_view>, 4> kSides = {
            {{kTop, "top"}, {kRight, "right"}, {kBottom, "bottom"}, {kLeft, "left"}}};
        for (const auto& [side, name] : kSides) {
            if ((sides & side) == 0) continue;
            add("border-" + std::string(name), kLine);
            add("padding-" + std::string(name), kRoom);
        }
    }
    if (!radius.empty()) add("border-radius", radius);
    if (!bands.empty()) add("background-image", bands);
    if (!css.empty()) css.pop_back();
    return css;
}

CMlMathMLElement cml_append_enclosure(CMlMathMLDocument& document, CMlMathMLElement parent,
                                      std::string_view notations) {
    CMlMathMLElement enclose = document.CreateElement("menclose");
    parent.AppendChild(enclose);
    enclose.SetAttribute("notation", notations);
    const std::string css = cml_enclosure_css(notations);
    if (!css.empty()) enclose.SetAttribute("style", css);
    return enclose;
}
