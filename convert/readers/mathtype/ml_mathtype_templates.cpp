// The template records of both MTEF layouts: which converter node each selector and variation becomes, which of
// the template's objects go into which of its boxes, and which are read only for their attributes or passed over.
#include "convert/readers/mathtype/ml_mathtype.h"

#include "convert/tables/ml_form_table.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_multi_script.h"
#include "convert/tree/scripts/ml_script.h"
#include "core/tables/ceqn_vocabulary.h"

#include <memory>

namespace mtef_templates {

// Pair of stretchy-symbol codes for a fence's left and right delimiter, handed to ReadFence, which
// puts -1 in place of a side the variation leaves out.
struct FenceCodes {
    int left;
    int right;
};
// Selectors 0-8 of version 5; 0-12 of versions 1 to 4 (8-12 are their mixed brackets).
constexpr FenceCodes kFences5[] = {{9, 10}, {3, 4}, {7, 8}, {5, 6}, {22, 22}, {24, 24}, {11, 12}, {13, 14}, {33, 34}};
// Indexed by selector 0 to kLastFence3, so it must keep exactly thirteen entries; the entries from
// index 8 on pair different delimiters on the two sides.
constexpr FenceCodes kFences3[] = {{9, 10},  {3, 4}, {7, 8}, {5, 6}, {22, 22}, {24, 24}, {11, 12},
                                   {13, 14}, {5, 5}, {6, 6}, {6, 5}, {5, 4},   {3, 6}};
// Indexed by the interval template's left and right 4-bit fields, which are checked to be at most
// 3 first; for example, a left field of 2 gives code 5.
constexpr int kIntervalCodes[] = {3, 4, 5, 6};
// Shared by both layouts: version 5 indexes it by selector - kSum5 (16..20 give 0..4), and version
// 3 by (selector - kSum3) / 2, so each version 3 pair of operators maps to one entry.
constexpr int kBigOperatorSymbols5[] = {450, 389, 145, 86, 84};

// Version 5 selectors past the fences; 17 to 19 have no name and reach the big-operator default
// branch together with kSum5 and kInter5.
enum Selector5 : int {
    kInterval = 9,
    kRoot5 = 10,
    kFract5 = 11,
    kUBar5 = 12,
    kOBar5 = 13,
    kArrow5 = 14,
    kInteg5 = 15,
    kSum5 = 16,
    kInter5 = 20,
    kIntOp5 = 21,
    kSumOp5 = 22,
    kLim5 = 23,
    kHBrace5 = 24,
    kHBrack5 = 25,
    kLDiv5 = 26,
    kSub5 = 27,
    kSup5 = 28,
    kSubSup5 = 29,
    kDirac5 = 30,
    kVec5 = 31,
    kTilde5 = 32,
    kHat5 = 33,
    kArc5 = 34,
    kJStatus5 = 35,
    kStrike5 = 36,
    kBox5 = 37,
};

// Version 3 selectors; the unnamed numbers are covered by ranges: 19 by kLArrow3..kBArrow3, 25 by
// the integral code after the switch, and 30 to 37 by kSum3..kIInter3.
enum Selector3 : int {
    kLastFence3 = 12,
    kRoot3 = 13,
    kFract3 = 14,
    kScript3 = 15,
    kUBar3 = 16,
    kOBar3 = 17,
    kLArrow3 = 18,
    kBArrow3 = 20,
    kSInt3 = 21,
    kDInt3 = 22,
    kTInt3 = 23,
    kSSInt3 = 24,
    kTSInt3 = 26,
    kUHBrace3 = 27,
    kLHBrace3 = 28,
    kSum3 = 29,
    kIInter3 = 38,
    kLim3 = 39,
    kLDiv3 = 40,
    kSlFract3 = 41,
    kIntOp3 = 42,
    kSumOp3 = 43,
    kLScript3 = 44,
    kDirac3 = 45,
    kUArrow3 = 46,
    kOArrow3 = 47,
    kOArc3 = 48,
};

// Stretchy-symbol codes.
constexpr int kBarSingle = 23;
// kBarSingle and kBarDouble are chosen by a bar template's variation; kBarSingle is also the
// horizontal strike code.
constexpr int kBarDouble = 25;
// kLeftArrow, kRightArrow and kBothArrow must stay consecutive: version 3 computes arrow codes as
// kLeftArrow plus an offset of 0, 1 or 2.
constexpr int kLeftArrow = 29;
constexpr int kRightArrow = 30;
constexpr int kBothArrow = 31;
// kVerticalLine, kLeftAngle and kRightAngle build the bra-ket fences and the middle bar of the
// Dirac template.
constexpr int kVerticalLine = 22;
constexpr int kLeftAngle = 9;
constexpr int kRightAngle = 10;
// Shared by the version 5 arc accent (through kWide) and the version 3 over-arc template.
constexpr int kArcOver = 19;
// Node kinds.
constexpr int kUnderArrow = 43;
constexpr int kOverArrow = 44;
constexpr int kUnderBar = 45;
constexpr int kOverBar = 46;
// Node kinds for braces and brackets drawn over or under a base with a label box.
constexpr int kHBraceOver = 3;
constexpr int kHBraceUnder = 4;
// Chosen by the root template's variation; the index slot is filled only for kIndexRootKind.
constexpr int kSquareRootKind = 11;
constexpr int kIndexRootKind = 12;
// With kLongDivisionQuotient these are CMlFraction kinds; only the quotient kind fills the box
// above the sign.
constexpr int kLongDivision = 13;
constexpr int kLongDivisionQuotient = 14;
// Script kinds written into the first pre or post code of a CMlMultiScript; which of the subscript
// and superscript slots are filled follows from the selector (version 5) or the variation bits
// (version 3).
constexpr int kSubKind = 16;
constexpr int kSupKind = 17;
constexpr int kSubSupKind = 15;
constexpr int kPreSubKind = 19;
constexpr int kPreSupKind = 20;
constexpr int kPreSubSupKind = 18;
// Level given to SizeOfLevel for the limit boxes of integrals and big operators; the result is
// stored as a size in points.
constexpr int kLimitSizeLevel = 1;
// Bit of version 3 template_options that ReadTemplate3 tests for integrals only.
constexpr int kIntegralStretchy3 = 0x1;

// Indexed by selector - kSum3 (0..9) and used only as the failure context when a version 3 big
// operator has an illegal variation.
const char* const kBigOperatorWords3[] = {"sum",     "isum",  "prod",   "iprod", "coprod",
                                          "icoprod", "union", "iunion", "inter", "iinter"};

}  // namespace mtef_templates

using namespace mtef_templates;

// The steps every template reader of both layouts takes with the template's attribute and parent: a slot into a
// box (or passed over), a decoration read for its attributes, a form the target lacks warned of and passed over, a
// node added, a failure reported.
class CMlMathType::TemplateSlots {
public:
    // Keeps a reference to the attribute, so it must not outlive the call that made it; each
    // reader builds one on the stack per template.
    TemplateSlots(CMlMathType& reader, const CMlAttribute& attribute, CMlTemplate* parent)
        : reader_(reader), attribute_(attribute), parent_(parent) {}

    // Reports kIllegalFormat with the given context and returns -1, the failure value every reader
    // passes straight up to its caller.
    int Fail(const std::string& context) const {
        reader_.Fail(kIllegalFormat, context);
        return -1;
    }
    // A null box also passes false as the build flag, so the slot's object is still read and stays
    // in step with the template's layout but builds nothing; order of Slot calls must follow the
    // template's object order.
    int Slot(CMlTemplate* box) const { return reader_.ReadSlot(attribute_, box, box != nullptr); }
    // Works on a copy, so whatever ReadAttributeOfElement writes stays out of the shared
    // attribute; a null node reads the decoration and applies it to nothing.
    int Decorate(CMlBase* node) const {
        CMlAttribute decoration = attribute_;
        return reader_.ReadAttributeOfElement(decoration, node);
    }
    // Warns with the item's name, then skips count objects and returns the skip's result, so an
    // unsupported form is dropped without failing the whole equation.
    int WarnSkip(const char* item, int count) const {
        reader_.Warn(item);
        return reader_.SkipObjects(attribute_, count);
    }
    // The parent takes ownership of the node; the raw pointer returned stays valid as long as the
    // parent holds it, and the node gets the template's attribute.
    template <class Node>
    Node* Add(std::unique_ptr<Node> node) const {
        Node* added = parent_->AddChild(std::move(node));
        added->attribute = attribute_;
        return added;
    }

private:
    CMlMathType& reader_;
    const CMlAttribute& attribute_;
    CMlTemplate* parent_;
};

// Shared by both layouts. Version 5 reads bit 0 as left and bit 1 as right; version 3 reads the
// low two bits as 0 both, 1 left only, 2 right only, with 3 illegal. For example, version 3
// variation 2 gives kind 2 and delimiter codes (-1, right). The box slot is read first, then one
// decoration per present side, left before right.
int CMlMathType::ReadFence(int left, int right, int variation, const CMlAttribute& attribute, CMlTemplate* parent,
                           bool build) {
    const char* context = v5_ ? "CMlMathType::Read_v5_ParBoxClass" : "CMlMathType::Read_v3_ParBoxClass";
    bool has_left, has_right;
    if (v5_) {
        has_left = (variation & 0x1) != 0;
        has_right = (variation & 0x2) != 0;
    } else {
        const int bits = variation & 0x3;
        has_left = bits == 0 || bits == 1;
        has_right = bits == 0 || bits == 2;
        if (bits == 3) return FailRecord(kIllegalFormat, context);
    }
    if (!has_left && !has_right) return FailRecord(kIllegalFormat, context);
    // Without building, the objects are still skipped: the box plus one decoration per side, which
    // is 3 for a two-sided fence and 2 for a one-sided one.
    if (!build) return SkipObjects(attribute, has_left && has_right ? 3 : 2);
    // Kind 0 is two-sided, 1 left only, 2 right only, matching which delimiter code is set below.
    const int kind = has_left && has_right ? 0 : has_left ? 1 : 2;
    CMlFence* fence = parent->AddChild(std::make_unique<CMlFence>(kind, has_left ? left : -1, has_right ? right : -1));
    fence->attribute = attribute;
    if (ReadSlot(attribute, fence->box, true) != 1) return -1;
    CMlAttribute decoration = attribute;
    if (has_left) {
        if (ReadAttributeOfElement(decoration, nullptr) != 1) return -1;
        fence->SetLeftAttribute(attribute);
    }
    if (has_right) {
        if (ReadAttributeOfElement(decoration, nullptr) != 1) return -1;
        fence->SetRightAttribute(attribute);
    }
    return 1;
}

// Reads four objects in a fixed order: operand, lower limit, upper limit, then the operator's own
// decoration. The trailing flag is not read. The kinds decide the limits: 35 has none, 36 and 38
// only a lower one, 37 and 39 both. For example, kind 36 fills the lower box and passes the upper
// slot over.
int CMlMathType::ReadBigOperator(int kind, int symbol, const CMlAttribute& attribute, CMlTemplate* parent, bool build,
                                 bool) {
    if (!build) return SkipObjects(attribute, 4);
    CMlSum* sum = parent->AddChild(std::make_unique<CMlSum>(kind, symbol));
    sum->attribute = attribute;
    // Limits use a copy of the attribute set to the limit size, so the operand keeps the
    // template's own size.
    CMlAttribute limits = attribute;
    limits.size = SizeOfLevel(kLimitSizeLevel);
    limits.size_unit = "pt";
    const bool lower = kind != 35;
    const bool upper = kind == 37 || kind == 39;
    if (ReadSlot(attribute, sum->operand, true) != 1) return -1;
    if (ReadSlot(limits, lower ? sum->lower : nullptr, lower) != 1) return -1;
    if (ReadSlot(limits, upper ? sum->upper : nullptr, upper) != 1) return -1;
    CMlAttribute decoration = attribute;
    return ReadAttributeOfElement(decoration, sum);
}

// Selectors below the size of kFences5 are fences; every other branch either fails with -1, warns
// and skips, skips without building, or builds a node and reads its slots in the template's object
// order. The build flag set to false still needs the same object count consumed, which is why each
// branch checks it only after validating the variation.
int CMlMathType::ReadTemplate5(int selector, int variation, const CMlAttribute& attribute, CMlTemplate* parent,
                               bool build) {
    const TemplateSlots tmpl(*this, attribute, parent);
    // This relies on kFences5 holding exactly selectors 0 to 8, so that kInterval (9) is the first
    // selector handled by the switch.
    if (selector < static_cast<int>(std::size(kFences5))) {
        return ReadFence(kFences5[selector].left, kFences5[selector].right, variation, attribute, parent, build);
    }
    switch (selector) {
        case kInterval: {
            // Low nibble is the left delimiter, high nibble the right; for example, variation 0x21
            // gives codes 4 and 5.
            const int left_bits = variation & 0x0F;
            const int right_bits = (variation >> 4) & 0x0F;
            if (left_bits > 3 || right_bits > 3) return tmpl.Fail("CMlMathType::Read_v5_templ_interval");
            if (!build) return SkipObjects(attribute, 3);
            CMlFence* fence =
                tmpl.Add(std::make_unique<CMlFence>(0, kIntervalCodes[left_bits], kIntervalCodes[right_bits]));
            if (tmpl.Slot(fence->box) != 1) return -1;
            // Only one of the two trailing decorations is applied to the fence: the first when the
            // left field is non-zero, otherwise the second.
            const bool first_gives = left_bits != 0;
            if (tmpl.Decorate(first_gives ? fence : nullptr) != 1) return -1;
            return tmpl.Decorate(first_gives ? nullptr : fence);
        }
        case kRoot5: {
            // Variation 0 is a square root; variation 1 reads an index into the second slot.
            if (variation > 1) return tmpl.Fail("CMlMathType::Read_v5_templ_root");
            if (!build) return SkipObjects(attribute, 2);
            CMlRoot* root = tmpl.Add(std::make_unique<CMlRoot>(variation == 0 ? kSquareRootKind : kIndexRootKind));
            if (tmpl.Slot(root->radicand) != 1) return -1;
            return tmpl.Slot(variation == 0 ? nullptr : root->index);
        }
        case kFract5: {
            if (!build) return SkipObjects(attribute, 2);
            // Kinds: 6 plain, 7 small, 8 slash, 9 small slash, 10 slash on the baseline; the
            // baseline bit counts only for a slash that is not small. For example, variation 6
            // gives 10.
            const bool small = (variation & 0x1) != 0, slash = (variation & 0x2) != 0,
                       baseline = (variation & 0x4) != 0;
            const int kind = small ? (slash ? 9 : 7) : slash ? (baseline ? 10 : 8) : 6;
            CMlFraction* fraction = tmpl.Add(std::make_unique<CMlFraction>(kind, -1));
            if (tmpl.Slot(fraction->GetNumerator()) != 1) return -1;
            return tmpl.Slot(fraction->GetDenominator());
        }
        case kUBar5:
        case kOBar5: {
            if (!build) return SkipObjects(attribute, 1);
            // Variation exactly 1 gives a double bar; every other value gives a single one.
            CMlUnderOver* bar = tmpl.Add(std::make_unique<CMlUnderOver>(selector == kUBar5 ? kUnderBar : kOverBar,
                                                                        variation == 1 ? kBarDouble : kBarSingle));
            return tmpl.Slot(bar->content_box);
        }
        case kArrow5: {
            // The object count is 3 for a single plain arrow (two slots and one decoration) and 4
            // when double or harpoon, which adds a second decoration that is read and discarded.
            const bool dbl = (variation & 0x1) != 0, harpoon = (variation & 0x2) != 0;
            const bool top = (variation & 0x4) != 0, bottom = (variation & 0x8) != 0;
            const bool d1 = (variation & 0x10) != 0, d2 = (variation & 0x20) != 0;
            const int count = !dbl && !harpoon ? 3 : 4;
            // Harpoons take codes 49, 48 or 50, and double arrows 46, 45 or 47, with d1 tested
            // before d2; a single arrow needs at least one direction bit, and both bits give
            // kBothArrow. For example, variation 0x15 is double with d1 and top, so code 46, kind
            // 42, count 4.
            int code = -1;
            if (harpoon) {
                code = d1 ? 49 : d2 ? 48 : 50;
            } else if (!dbl) {
                code = d1 && d2 ? kBothArrow : d1 ? kLeftArrow : d2 ? kRightArrow : -1;
            } else {
                code = d1 ? 46 : d2 ? 45 : 47;
            }
            // A single arrow without a direction has no form here: it is left out like every form the target
            // lacks, whatever its text bits say, and the rest of the equation still reads.
            if (code < 0) return tmpl.WarnSkip("long arrow", count);
            // Checked after the form lookup, so an arrow with no form is warned about even when it
            // names no label position.
            if (!top && !bottom) return tmpl.Fail("CMlMathType::Read_v5_templ_arrow");
            // Kind 40 has labels over and under, 42 over only, 41 under only; kind 40 uses a
            // different availability check from the one-sided kinds.
            const int kind = top && bottom ? 40 : top ? 42 : 41;
            const bool available = kind == 40 ? cml_has_long_arrow_form(code, Platform(), Version())
                                              : cml_has_long_arrow_form2(code, Platform(), Version());
            if (!available) return tmpl.WarnSkip("long arrow", count);
            if (!build) return SkipObjects(attribute, count);
            CMlLongArrow* arrow = tmpl.Add(std::make_unique<CMlLongArrow>(kind, code));
            if (tmpl.Slot(top ? arrow->over : nullptr) != 1) return -1;
            if (tmpl.Slot(bottom ? arrow->under : nullptr) != 1) return -1;
            if (tmpl.Decorate(arrow) != 1) return -1;
            return count == 4 ? tmpl.Decorate(nullptr) : 1;
        }
        case kInteg5: {
            // Bits 0-1 give the sign count (1 to 3, 0 illegal), bits 2-3 the contour index into
            // kForms, 0x10 and 0x20 the lower and upper limits, and 0x40 picks kinds 33/34 over
            // 31/32. An upper limit without a lower one still gives kind 30, so both limit slots
            // are then passed over.
            const int signs = variation & 0x3;
            if (signs == 0) return tmpl.Fail("CMlMathType::Read_v5_templ_integ");
            const int contour = (variation >> 2) & 0x3;
            static constexpr int kForms[] = {0, 1, 43, 44};
            const int form = kForms[contour];
            const bool flag = form == 0 || form == 1;
            const bool with_contour = contour != 0;
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            const int kind = (variation & 0x40) != 0 ? (lower && upper ? 34
                                                        : lower        ? 33
                                                                       : 30)
                                                     : (lower && upper ? 32
                                                        : lower        ? 31
                                                                       : 30);
            // Integrand, lower and upper come first; the contour object and one object per sign
            // follow and are skipped after the three slots. For example, variation 0x36 has 2
            // signs and contour 1, so form 1, kind 32, count 6, and 3 objects skipped at the end.
            const int count = 3 + (with_contour ? 1 : 0) + signs;
            if (!cml_has_integral_form(form, signs, Platform(), Version())) return tmpl.WarnSkip("Integral", count);
            if (!build) return SkipObjects(attribute, count);
            CMlIntegral* integral = tmpl.Add(std::make_unique<CMlIntegral>(kind, flag, form, signs));
            CMlAttribute limits = attribute;
            limits.size = SizeOfLevel(kLimitSizeLevel);
            limits.size_unit = "pt";
            if (tmpl.Slot(integral->integrand) != 1) return -1;
            const bool has_lower = kind != 30;
            const bool has_upper = kind == 32 || kind == 34;
            if (ReadSlot(limits, has_lower ? integral->lower : nullptr, has_lower) != 1) return -1;
            if (ReadSlot(limits, has_upper ? integral->upper : nullptr, has_upper) != 1) return -1;
            return SkipObjects(attribute, count - 3);
        }
        case kIntOp5:
        case kSumOp5: {
            // Kinds are base for both limits, base + 1 for lower only, base + 2 for upper only,
            // with base 24 for the integral form and 27 for the sum form.
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            if (!lower && !upper) return tmpl.Fail("CMlMathType::Read_v5_templ_intop");
            if (!build) return SkipObjects(attribute, 4);
            const int base = selector == kIntOp5 ? 24 : 27;
            CMlScript* script = tmpl.Add(std::make_unique<CMlScript>(lower && upper ? base
                                                                     : lower        ? base + 1
                                                                                    : base + 2));
            // The first object is passed over and the base box is read last, after both limits.
            if (tmpl.Slot(nullptr) != 1) return -1;
            if (tmpl.Slot(lower ? script->lower_box : nullptr) != 1) return -1;
            if (tmpl.Slot(upper ? script->upper_box : nullptr) != 1) return -1;
            return tmpl.Slot(script->base_box);
        }
        case kLim5: {
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            if (!lower && !upper) return tmpl.Fail("CMlMathType::Read_v5_templ_lim");
            if (!build) return SkipObjects(attribute, 3);
            // Bit 0x40 moves the kinds from 21..23 to 27..29; within each, the offset is 0 for
            // both limits, 1 for lower only, 2 for upper only.
            const int base = (variation & 0x40) != 0 ? 27 : 21;
            CMlScript* script = tmpl.Add(std::make_unique<CMlScript>(lower && upper ? base
                                                                     : lower        ? base + 1
                                                                                    : base + 2));
            // Unlike the operator templates above, the base comes first here, then lower, then
            // upper.
            if (tmpl.Slot(script->base_box) != 1) return -1;
            if (tmpl.Slot(lower ? script->lower_box : nullptr) != 1) return -1;
            return tmpl.Slot(upper ? script->upper_box : nullptr);
        }
        case kHBrace5:
        case kHBrack5: {
            // Bit 0 puts the brace over the base; braces use codes 15 and 16, brackets 17 and 18.
            // Three objects: base, label, then the decoration of the brace.
            const bool over = (variation & 0x1) != 0;
            const int code = selector == kHBrace5 ? (over ? 15 : 16) : (over ? 17 : 18);
            const bool available = over ? cml_has_over_brace_form(code, Platform(), Version())
                                        : cml_has_under_brace_form(code, Platform(), Version());
            if (!available) return tmpl.WarnSkip("HFence", 3);
            if (!build) return SkipObjects(attribute, 3);
            CMlUpperLowerHorizontal* brace =
                tmpl.Add(std::make_unique<CMlUpperLowerHorizontal>(over ? kHBraceOver : kHBraceUnder, code));
            if (tmpl.Slot(brace->base_box) != 1 || tmpl.Slot(brace->label_box) != 1) return -1;
            return tmpl.Decorate(brace);
        }
        case kLDiv5: {
            if (!build) return SkipObjects(attribute, 2);
            // In version 5 a set bit 0 means a quotient is present; version 3 reads that bit the
            // other way round.
            const bool quotient = (variation & 0x1) != 0;
            CMlFraction* division =
                tmpl.Add(std::make_unique<CMlFraction>(quotient ? kLongDivisionQuotient : kLongDivision, -1));
            // The dividend comes first and the quotient second (the sample files have them so); the quotient
            // stands in the box above the sign.
            if (!quotient) return tmpl.Slot(division->GetNumerator()) == 1 ? tmpl.Slot(nullptr) : -1;
            if (tmpl.Slot(division->GetDenominator()) != 1) return -1;
            return tmpl.Slot(division->GetNumerator());
        }
        case kSub5:
        case kSup5:
        case kSubSup5: {
            if (!build) return SkipObjects(attribute, 2);
            // Bit 0 moves the single script column from after the base to before it, so the kind
            // goes into pre_codes or post_codes at index 0.
            const bool pre = (variation & 0x1) != 0;
            const int kind = selector == kSub5   ? (pre ? kPreSubKind : kSubKind)
                             : selector == kSup5 ? (pre ? kPreSupKind : kSupKind)
                                                 : (pre ? kPreSubSupKind : kSubSupKind);
            CMlMultiScript* scripts = tmpl.Add(std::make_unique<CMlMultiScript>(pre ? 1 : 0, pre ? 0 : 1));
            (pre ? scripts->pre_codes : scripts->post_codes)[0] = kind;
            CMlBox* sub = pre ? scripts->pre_subscripts[0] : scripts->post_subscripts[0];
            CMlBox* sup = pre ? scripts->pre_superscripts[0] : scripts->post_superscripts[0];
            // The subscript slot comes first and the superscript second; the slot a selector lacks
            // is passed over, so both kinds of template read two objects.
            if (tmpl.Slot(selector == kSup5 ? nullptr : sub) != 1) return -1;
            return tmpl.Slot(selector == kSub5 ? nullptr : sup);
        }
        case kDirac5: {
            // Bit 0 is the bra and bit 1 the ket; any variation without the ket bit, including 0,
            // takes the bra form below. Both sides read 5 objects (two slots, three decorations),
            // either one alone reads 4.
            const bool bra = (variation & 0x1) != 0, ket = (variation & 0x2) != 0;
            if (!build) return SkipObjects(attribute, bra && ket ? 5 : 4);
            if (bra && ket) {
                CMlFence* fence = tmpl.Add(std::make_unique<CMlFence>(0, kLeftAngle, kRightAngle));
                // With both sides, the vertical bar is a CMlMid inside the fence box, and the two
                // slots fill its left and right boxes.
                CMlMid* mid = fence->box->AddChild(std::make_unique<CMlMid>(kVerticalLine));
                mid->attribute = attribute;
                if (tmpl.Slot(mid->left_box) != 1 || tmpl.Slot(mid->right_box) != 1) return -1;
                if (tmpl.Decorate(fence) != 1 || tmpl.Decorate(mid) != 1) return -1;
                return tmpl.Decorate(nullptr);
            }
            if (ket) {
                // A ket alone passes the first slot and the first decoration over and applies the
                // second decoration to the fence.
                CMlFence* fence = tmpl.Add(std::make_unique<CMlFence>(0, kVerticalLine, kRightAngle));
                if (tmpl.Slot(nullptr) != 1 || tmpl.Slot(fence->box) != 1) return -1;
                if (tmpl.Decorate(nullptr) != 1) return -1;
                return tmpl.Decorate(fence);
            }
            CMlFence* fence = tmpl.Add(std::make_unique<CMlFence>(0, kLeftAngle, kVerticalLine));
            if (tmpl.Slot(fence->box) != 1 || tmpl.Slot(nullptr) != 1) return -1;
            if (tmpl.Decorate(fence) != 1) return -1;
            return tmpl.Decorate(nullptr);
        }
        case kVec5: {
            // Bits: 0 left, 1 right, 2 under the content, 3 harpoon. Both directions with a
            // harpoon, or no direction at all, have no code and are warned about and skipped. For
            // example, variation 0x6 gives kRightArrow under the content.
            const bool left = (variation & 0x1) != 0, right = (variation & 0x2) != 0;
            const bool under = (variation & 0x4) != 0, harpoon = (variation & 0x8) != 0;
            int code = -1;
            if (left && right) {
                code = harpoon ? -1 : kBothArrow;
            } else if (left) {
                code = harpoon ? (under ? 52 : 51) : kLeftArrow;
            } else if (right) {
                code = harpoon ? (under ? 54 : 53) : kRightArrow;
            }
            if (code < 0) return tmpl.WarnSkip("vector", 2);
            if (under && !cml_has_arrow_form(code, Platform(), Version())) return tmpl.WarnSkip("Underarrow", 2);
            if (!under && !cml_has_over_arrow_form(code, Platform(), Version())) return tmpl.WarnSkip("Overarrow", 2);
            if (!build) return SkipObjects(attribute, 2);
            CMlUnderOver* arrow = tmpl.Add(std::make_unique<CMlUnderOver>(under ? kUnderArrow : kOverArrow, code));
            if (tmpl.Slot(arrow->content_box) != 1) return -1;
            return tmpl.Decorate(arrow);
        }
        case kTilde5:
        case kHat5:
        case kArc5:
        case kJStatus5: {
            // Indexed by selector - kTilde5, so the four selectors must stay consecutive; each
            // accent is built as a kOverBar node with the looked-up code.
            static constexpr int kWide[] = {41, 42, kArcOver, 17};
            const int code = kWide[selector - kTilde5];
            if (!cml_has_over_form(code, Platform(), Version())) return tmpl.WarnSkip("Over equation", 2);
            if (!build) return SkipObjects(attribute, 2);
            CMlUnderOver* accent = tmpl.Add(std::make_unique<CMlUnderOver>(kOverBar, code));
            if (tmpl.Slot(accent->content_box) != 1) return -1;
            return tmpl.Decorate(accent);
        }
        case kStrike5: {
            // The horizontal bit wins over the diagonals, so variation 0x7 gives kBarSingle; both
            // diagonals give 37, up only 21, down only 36, and no bit set fails.
            const bool horizontal = (variation & 0x1) != 0, up = (variation & 0x2) != 0, down = (variation & 0x4) != 0;
            const int code = horizontal ? kBarSingle : up && down ? 37 : up ? 21 : down ? 36 : -1;
            if (code < 0) return tmpl.Fail("CMlMathType::Read_v5_templ_strike");
            if (!build) return SkipObjects(attribute, 1);
            CMlThrough* strike = tmpl.Add(std::make_unique<CMlThrough>(code, -1));
            return tmpl.Slot(strike->box);
        }
        case kBox5: {
            // Bit 0 is not read; bits 1 to 4 are left, right, top and bottom. Four sides give
            // frame 0, otherwise the first matching corner pair in the order left-top, right-top,
            // left-bottom, right-bottom; for example, left, right and top give frame 1.
            const bool l = (variation & 0x2) != 0, r = (variation & 0x4) != 0, t = (variation & 0x8) != 0,
                       b = (variation & 0x10) != 0;
            const int frame = l && r && t && b ? 0 : l && t ? 1 : r && t ? 2 : l && b ? 3 : r && b ? 4 : -1;
            if (frame < 0) return tmpl.Fail("CMlMathType::Read_v5_templ_box");
            if (!build) return SkipObjects(attribute, 1);
            CMlTempBox* box = tmpl.Add(std::make_unique<CMlTempBox>(frame));
            return tmpl.Slot(box->box);
        }
        default: {
            // The big operators, selectors 16 to 20.
            const bool lower = (variation & 0x10) != 0, upper = (variation & 0x20) != 0;
            // Kind 35 has no limits, 36/37 have them below, and 38/39 (bit 0x40) above; the odd
            // kind adds the upper limit.
            if (upper && !lower) return tmpl.Fail("CMlMathType::Read_v5_BigOpBoxClass");
            const bool above = (variation & 0x40) != 0;
            const int kind = !lower ? 35 : above ? (upper ? 39 : 38) : (upper ? 37 : 36);
            return ReadBigOperator(kind, kBigOperatorSymbols5[selector - kSum5], attribute, parent, build, false);
        }
    }
}

// The low two bits of the variation decide most version 3 templates; the fences, the big
// operators, the switch cases, the long arrows and finally the integrals are tried in that order,
// so any selector not caught earlier is read as an integral.
int CMlMathType::ReadTemplate3(int selector, int variation, int template_options, const CMlAttribute& attribute,
                               CMlTemplate* parent, bool build) {
    const TemplateSlots tmpl(*this, attribute, parent);
    const int bits = variation & 0x3;
    if (selector <= kLastFence3)
        return ReadFence(kFences3[selector].left, kFences3[selector].right, variation, attribute, parent, build);
    if (selector >= kSum3 && selector <= kIInter3) {
        // Even indexes are the operators with limits not beside them, odd indexes their
        // counterparts, and each pair shares one symbol through index / 2. For example, selector
        // 31 with variation 1 has index 2, kind 39 and symbol entry 1.
        const int index = selector - kSum3;
        const bool beside = index % 2 == 1;
        int kind = -1;
        // The operators with limits beside them read their variation's low bit alone, the coproduct as the others:
        // the direct import reads them so, and a coproduct's variation 2 is its variation 0.
        if (!beside) {
            // Bits 0 give kind 38, 1 give 39, 2 give 35; 3 fails with the operator's word as
            // context.
            kind = bits == 0 ? 38 : bits == 1 ? 39 : bits == 2 ? 35 : -1;
        } else {
            kind = (variation & 0x1) == 0 ? 36 : 37;
        }
        if (kind < 0) return tmpl.Fail(kBigOperatorWords3[index]);
        return ReadBigOperator(kind, kBigOperatorSymbols5[index / 2], attribute, parent, build, beside);
    }
    switch (selector) {
        case kRoot3: {
            if (!build) return SkipObjects(attribute, 2);
            // Bit 0 asks for an index; the index slot is otherwise passed over.
            const bool indexed = (variation & 0x1) != 0;
            CMlRoot* root = tmpl.Add(std::make_unique<CMlRoot>(indexed ? kIndexRootKind : kSquareRootKind));
            if (tmpl.Slot(root->radicand) != 1) return -1;
            return tmpl.Slot(indexed ? root->index : nullptr);
        }
        case kFract3:
        case kSlFract3: {
            // A plain fraction reads only bit 0 (7 small, 6 normal); the slashed one reads the low
            // two bits as 0 for 8, 1 for 10, 2 for 9, and 3 fails.
            int kind = (variation & 0x1) != 0 ? 7 : 6;
            if (selector == kSlFract3) {
                kind = bits == 0 ? 8 : bits == 1 ? 10 : bits == 2 ? 9 : -1;
                if (kind < 0) return tmpl.Fail("slfract");
            }
            if (!build) return SkipObjects(attribute, 2);
            CMlFraction* fraction = tmpl.Add(std::make_unique<CMlFraction>(kind, -1));
            if (tmpl.Slot(fraction->GetNumerator()) != 1) return -1;
            return tmpl.Slot(fraction->GetDenominator());
        }
        case kScript3:
        case kLScript3: {
            const bool pre = selector == kLScript3;
            // A script template whose variation names no script is read, and left out, with a warning.
            if (bits == 3) {
                if (pre) return tmpl.Fail("lscript");
                return tmpl.WarnSkip("Script", 2);
            }
            if (!build) return SkipObjects(attribute, 2);
            // Bits 0 give a superscript only, 1 a subscript only, 2 both; the slot a kind lacks is
            // passed over, so two objects are always read.
            const int kind = bits == 0   ? (pre ? kPreSupKind : kSupKind)
                             : bits == 1 ? (pre ? kPreSubKind : kSubKind)
                                         : (pre ? kPreSubSupKind : kSubSupKind);
            CMlMultiScript* scripts = tmpl.Add(std::make_unique<CMlMultiScript>(pre ? 1 : 0, pre ? 0 : 1));
            (pre ? scripts->pre_codes : scripts->post_codes)[0] = kind;
            CMlBox* sub = pre ? scripts->pre_subscripts[0] : scripts->post_subscripts[0];
            CMlBox* sup = pre ? scripts->pre_superscripts[0] : scripts->post_superscripts[0];
            if (tmpl.Slot(bits == 0 ? nullptr : sub) != 1) return -1;
            return tmpl.Slot(bits == 1 ? nullptr : sup);
        }
        case kUBar3:
        case kOBar3: {
            if (!build) return SkipObjects(attribute, 1);
            CMlUnderOver* bar = tmpl.Add(std::make_unique<CMlUnderOver>(
                selector == kUBar3 ? kUnderBar : kOverBar, (variation & 0x1) != 0 ? kBarDouble : kBarSingle));
            return tmpl.Slot(bar->content_box);
        }
        case kUHBrace3:
        case kLHBrace3: {
            // The selector, not the variation, decides over or under, and only the brace codes 15
            // and 16 are used.
            const bool over = selector == kUHBrace3;
            const int code = over ? 15 : 16;
            const bool available = over ? cml_has_over_brace_form(code, Platform(), Version())
                                        : cml_has_under_brace_form(code, Platform(), Version());
            if (!available) return tmpl.WarnSkip("HFence", 3);
            if (!build) return SkipObjects(attribute, 3);
            CMlUpperLowerHorizontal* brace =
                tmpl.Add(std::make_unique<CMlUpperLowerHorizontal>(over ? kHBraceOver : kHBraceUnder, code));
            if (tmpl.Slot(brace->base_box) != 1 || tmpl.Slot(brace->label_box) != 1) return -1;
            return tmpl.Decorate(brace);
        }
        case kLim3: {
            if (bits == 3) return tmpl.Fail("CMlMathType::Read_v3_templ_lim");
            if (!build) return SkipObjects(attribute, 3);
            // Bits 0 give kind 23 (upper only), 1 give 22 (lower only), 2 give 21 (both), the same
            // kinds as version 5 without bit 0x40.
            const bool lower = bits != 0, upper = bits != 1;
            CMlScript* script = tmpl.Add(std::make_unique<CMlScript>(bits == 0 ? 23 : bits == 1 ? 22 : 21));
            if (tmpl.Slot(script->base_box) != 1) return -1;
            if (tmpl.Slot(lower ? script->lower_box : nullptr) != 1) return -1;
            return tmpl.Slot(upper ? script->upper_box : nullptr);
        }
        case kLDiv3: {
            if (!build) return SkipObjects(attribute, 2);
            // Here a set bit 0 means no quotient: the dividend goes in the numerator and the
            // second slot is passed over.
            const bool alone = (variation & 0x1) != 0;
            CMlFraction* division =
                tmpl.Add(std::make_unique<CMlFraction>(alone ? kLongDivision : kLongDivisionQuotient, -1));
            if (alone) return tmpl.Slot(division->GetNumerator()) == 1 ? tmpl.Slot(nullptr) : -1;
            // The dividend first and the quotient second, as in version 5.
            if (tmpl.Slot(division->GetDenominator()) != 1) return -1;
            return tmpl.Slot(division->GetNumerator());
        }
        case kIntOp3:
        case kSumOp3: {
            if (bits == 3) return tmpl.Fail(selector == kIntOp3 ? "intop" : "sumop");
            if (!build) return SkipObjects(attribute, 4);
            const int base = selector == kIntOp3 ? 24 : 27;
            // Bits 0 give base + 2 (upper only), 1 give base + 1 (lower only), 2 give base (both);
            // the slot order is the same as in version 5.
            const bool lower = bits != 0, upper = bits != 1;
            CMlScript* script = tmpl.Add(std::make_unique<CMlScript>(bits == 0   ? base + 2
                                                                     : bits == 1 ? base + 1
                                                                                 : base));
            if (tmpl.Slot(nullptr) != 1) return -1;
            if (tmpl.Slot(lower ? script->lower_box : nullptr) != 1) return -1;
            if (tmpl.Slot(upper ? script->upper_box : nullptr) != 1) return -1;
            return tmpl.Slot(script->base_box);
        }
        case kDirac3: {
            if (bits == 3) return tmpl.Fail("CMlMathType::Read_v3_templ_dirac");
            // Bits 0, 1 and 2 are turned into version 5 variations 3 (bra and ket), 1 (bra) and 2
            // (ket), and the version 5 reader does the rest.
            return ReadTemplate5(kDirac5, bits == 0 ? 3 : bits == 1 ? 1 : 2, attribute, parent, build);
        }
        case kUArrow3:
        case kOArrow3: {
            if (bits == 3)
                return tmpl.Fail(selector == kUArrow3 ? "CMlMathType::Read_v3_templ_uarrow"
                                                      : "CMlMathType::Read_v3_templ_oarrow");
            // Bits 0, 1 and 2 give kLeftArrow, kRightArrow and kBothArrow, each read as one slot.
            const int code = kLeftArrow + bits;
            const bool under = selector == kUArrow3;
            if (under && !cml_has_arrow_form(code, Platform(), Version())) return tmpl.WarnSkip("Underarrow", 1);
            if (!under && !cml_has_over_arrow_form(code, Platform(), Version())) return tmpl.WarnSkip("Overarrow", 1);
            if (!build) return SkipObjects(attribute, 1);
            CMlUnderOver* arrow = tmpl.Add(std::make_unique<CMlUnderOver>(under ? kUnderArrow : kOverArrow, code));
            return tmpl.Slot(arrow->content_box);
        }
        case kOArc3: {
            if (!build) return SkipObjects(attribute, 1);
            CMlUnderOver* arc = tmpl.Add(std::make_unique<CMlUnderOver>(kOverBar, kArcOver));
            return tmpl.Slot(arc->content_box);
        }
        default:
            break;
    }
    // Selectors 18 to 20 pick the arrow code in order from kLeftArrow; bit 0 gives kind 41 with
    // the content in the under box, otherwise kind 42 with it in the over box. Two objects: the
    // slot and one decoration.
    if (selector >= kLArrow3 && selector <= kBArrow3) {
        const int code = kLeftArrow + (selector - kLArrow3);
        const int kind = (variation & 0x1) != 0 ? 41 : 42;
        if (!cml_has_long_arrow_form(code, Platform(), Version())) return tmpl.WarnSkip("long arrow", 2);
        if (!build) return SkipObjects(attribute, 2);
        CMlLongArrow* arrow = tmpl.Add(std::make_unique<CMlLongArrow>(kind, code));
        if (tmpl.Slot(kind == 42 ? arrow->over : arrow->under) != 1) return -1;
        return tmpl.Decorate(arrow);
    }
    // The integrals, selectors 21 to 26.
    const int signs = selector <= kTInt3 ? selector - kSInt3 + 1 : selector - kSSInt3 + 1;
    int kind = -1;
    int form = 0;
    if (selector == kSInt3) {
        // The single integral reads the whole variation (0 to 4): 3 and 4 repeat 0 and 1 with form
        // 1. Double and triple integrals read the low two bits, odd bits giving kind 31 and bits
        // of 2 or more form 1.
        static constexpr int kKinds[] = {30, 31, 32, 30, 31};
        if (variation > 4) return tmpl.Fail("CMlMathType::Read_v3_templ_integ");
        kind = kKinds[variation];
        form = variation >= 3 ? 1 : 0;
    } else if (selector <= kTInt3) {
        kind = bits % 2 == 0 ? 30 : 31;
        form = bits >= 2 ? 1 : 0;
    } else if (selector == kSSInt3) {
        // Selector 24 gives kind 34 for bits 0 and 33 for bits 1 and 2, form 1 only for bits 2;
        // selectors 25 and 26 accept bits 0 and 1 only, always kind 33, form 1 for bits 0.
        if (bits == 3) return tmpl.Fail("CMlMathType::Read_v3_templ_integ");
        kind = bits == 0 ? 34 : 33;
        form = bits == 2 ? 1 : 0;
    } else {
        if (bits >= 2) return tmpl.Fail("CMlMathType::Read_v3_templ_integ");
        kind = 33;
        form = bits == 0 ? 1 : 0;
    }
    if (!cml_has_integral_form(form, signs, Platform(), Version())) return tmpl.WarnSkip("Integral", 3 + signs);
    if (!build) return SkipObjects(attribute, 3 + signs);
    // Bit 0 of the template's options asks for the stretchy sign, which grows with the integrand; clear, the
    // sign is the integral element.
    const bool element_sign = (template_options & kIntegralStretchy3) == 0;
    // The stretchy sign takes the variable code for a plain integral when form is 0 and for a
    // contour integral otherwise. For example, selector 22 with variation 3 gives 2 signs, kind 31
    // and form 1, so 5 objects.
    const int sign_kind = element_sign ? form : form == 0 ? cvariable_code_integral : cvariable_code_ointegral;
    CMlIntegral* integral = tmpl.Add(std::make_unique<CMlIntegral>(kind, element_sign, sign_kind, signs));
    CMlAttribute limits = attribute;
    limits.size = SizeOfLevel(kLimitSizeLevel);
    limits.size_unit = "pt";
    if (tmpl.Slot(integral->integrand) != 1) return -1;
    // Unlike version 5, both limit slots always fill their boxes here, whatever the kind; the sign
    // objects after them are skipped.
    if (ReadSlot(limits, integral->lower, true) != 1) return -1;
    if (ReadSlot(limits, integral->upper, true) != 1) return -1;
    return SkipObjects(attribute, signs);
}
