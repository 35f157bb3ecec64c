// The template readers of the writers' QVF-text parser: each turns one "\T" command into one converter node,
// hangs it under its parent before reading anything into it, gives it the attribute of its sign command with the
// template's nudges and reads every slot into the node's box for it.
#include "convert/writers/ml_qvf_parser.h"

#include "convert/tree/accents/ml_accent.h"
#include "convert/tree/accents/ml_upper_lower_horizontal.h"
#include "convert/tree/accents/ml_wide.h"
#include "convert/tree/arrows/ml_long_arrow.h"
#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/boxes/ml_temp_box.h"
#include "convert/tree/boxes/ml_through.h"
#include "convert/tree/decorations/ml_under_over.h"
#include "convert/tree/fences/ml_fence.h"
#include "convert/tree/fences/ml_mid.h"
#include "convert/tree/fractions/ml_fraction.h"
#include "convert/tree/matrix/ml_matrix.h"
#include "convert/tree/ml_error.h"
#include "convert/tree/operators/ml_integral.h"
#include "convert/tree/operators/ml_sum.h"
#include "convert/tree/roots/ml_root.h"
#include "convert/tree/scripts/ml_script.h"
#include "core/model/ceq_info.h"
#include "core/tables/ceqn_vocabulary.h"

#include <utility>

namespace {

// Keywords of the sign commands.
constexpr std::string_view kStretchy = "\\V";
constexpr std::string_view kStretchyWide = "\\VS";
constexpr std::string_view kIntegralSign = "\\I";
constexpr std::string_view kAccentSign = "\\A";
constexpr std::string_view kOperatorPrefix = "\\L";
constexpr std::string_view kHorizontalRule = "\\HL";
constexpr std::string_view kVerticalRule = "\\VL";
constexpr std::string_view kColumn = "\\R";

// Line kinds of SetMatrixLine.
constexpr int kLineHorizontal = 23;
constexpr int kLineVertical = 22;
constexpr std::size_t kLineParameters = 4;

// The editor's matrices hold at most this many rows and columns (its rule tables have one entry per gap).
constexpr int kMatrixMaxSize = k_matrix_rule_count - 1;

// Mac files from this version on write a column's two alignments the other way round, and a buildrel's relation
// first.
constexpr int kMacSwappedVersion = 510;

constexpr int kAccentThrough = 4;

// Where a vertical fraction's bar command stands: after its two slots.
constexpr std::size_t kFractionBarCommand = 2;

}  // namespace

bool CMlQvfParser::TemplateCommands(std::string_view content, std::size_t needed, const char* method,
                                    CommandList& commands) const {
    commands = CommandsWithParts(content);
    return commands.size() >= needed || Fail(kIllegalFormat, method);
}

bool CMlQvfParser::SignParameters(const Command& command, std::string_view keyword, std::size_t needed,
                                  const char* method, Pieces& parameters) const {
    CommandInfo info;
    if (!PartsOf(command, info)) return false;
    if (!keyword.empty() && info.keyword != keyword) return Fail(kIllegalFormat, method);
    parameters = Parameters(info.parameters);
    return parameters.size() >= needed || Fail(kIllegalFormat, method);
}

bool CMlQvfParser::SignCode(const Command& command, std::string_view keyword, const char* method, int& code) const {
    Pieces p = NewPieces();
    if (!SignParameters(command, keyword, 1, method, p)) return false;
    code = ParameterInt(p[0]);
    return true;
}

void CMlQvfParser::GiveTemplateAttribute(std::string_view option, const CommandList& commands, CMlBase& node) const {
    // A body without commands gives the attribute of a command that has none.
    static constexpr Command kNoSign{"#", CommandInfo{"#", {}, {}, {}}};
    CMlAttribute attribute;
    CommandInfo info;
    const bool cut = PartsOf(commands.empty() ? kNoSign : commands.back(), info);
    ReadTemplateAttributeOf(option, cut, info, attribute);
    node.attribute = attribute;
}

// ---------------------------------------------------------------------------------------------------------------
// Fences, bars, fractions and roots

bool CMlQvfParser::ReadFence(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    const std::size_t needed = number == ctempl_code_left_right ? 3 : 2;
    if (!TemplateCommands(content, needed, "ReadFence", commands)) return false;
    int left = -1;
    int right = -1;
    if (number == ctempl_code_left_right) {
        if (!SignCode(commands[1], {}, "ReadFence", left) || !SignCode(commands[2], {}, "ReadFence", right))
            return false;
    } else if (!SignCode(commands[1], {}, "ReadFence", number == ctempl_code_left ? left : right)) {
        return false;
    }
    auto node = NewNode<CMlFence>(number, left, right);
    if (!node) return Fail(kNoMemory, "ReadFence");
    CMlFence* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->box);
}

bool CMlQvfParser::ReadUpperLowerHorizontal(int number, std::string_view option, std::string_view content,
                                            CMlTemplate* parent) {
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, 3, "ReadUpperLowerHorizontal", commands) ||
        !SignCode(commands[2], kStretchy, "ReadUpperLowerHorizontal", code))
        return false;
    auto node = NewNode<CMlUpperLowerHorizontal>(number, code);
    if (!node) return Fail(kNoMemory, "ReadUpperLowerHorizontal");
    CMlUpperLowerHorizontal* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->base_box) && ReadPart(commands[1], added->label_box);
}

bool CMlQvfParser::ReadMid(std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, 3, "ReadMid", commands) || !SignCode(commands[2], kStretchy, "ReadMid", code))
        return false;
    auto node = NewNode<CMlMid>(code);
    if (!node) return Fail(kNoMemory, "ReadMid");
    CMlMid* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->left_box) && ReadPart(commands[1], added->right_box);
}

bool CMlQvfParser::ReadFraction(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    if (!TemplateCommands(content, 2, "ReadFraction", commands)) return false;
    int bar = CMlFraction::kDefaultBar;
    // MathML writes a fraction whose bar is a double or triple line as a relation with the parts over and under
    // it; spoken text, which has one bar, lists the others. A body without a third command has the plain bar.
    if (number == ctempl_code_vertical_fraction && commands.size() > kFractionBarCommand) {
        CommandInfo info;
        if (!PartsOf(commands[kFractionBarCommand], info)) return false;
        bar = info.parameters.empty() ? 0 : ParameterInt(info.parameters);
    }
    auto node = NewNode<CMlFraction>(number, bar);
    if (!node) return Fail(kNoMemory, "ReadFraction");
    CMlFraction* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    CMlBox* numerator = added->GetNumerator();
    CMlBox* denominator = added->GetDenominator();
    // The division templates have one box; their second command is not read.
    if (denominator == nullptr) return ReadPart(commands[0], numerator);
    bool denominator_first = false;
    switch (number) {
        case ctempl_code_vertical_fraction:
        case ctempl_code_script_vertical_fraction:
        case ctempl_code_division_quotient:
        case ctempl_code_rdivision_quotient:
            denominator_first = true;
            break;
        case ctempl_code_buildrel:
            denominator_first = platform_ == 1 && version_number_ >= kMacSwappedVersion;
            break;
        default:
            break;
    }
    if (denominator_first) std::swap(numerator, denominator);
    return ReadPart(commands[0], numerator) && ReadPart(commands[1], denominator);
}

bool CMlQvfParser::ReadRoot(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    const bool with_index = number == ctempl_code_root_of || number == ctempl_code_rroot_of;
    CommandList commands = NewCommands();
    if (!TemplateCommands(content, with_index ? 2 : 1, "ReadRoot", commands)) return false;
    auto node = NewNode<CMlRoot>(number);
    if (!node) return Fail(kNoMemory, "ReadRoot");
    CMlRoot* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    if (!ReadPart(commands[0], added->radicand)) return false;
    return !with_index || ReadPart(commands[1], added->index);
}

// ---------------------------------------------------------------------------------------------------------------
// Scripts, large operators, integrals, long arrows, under and over

bool CMlQvfParser::ReadScript(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    auto node = NewNode<CMlScript>(number);
    if (!node) return Fail(kNoMemory, "ReadScript");
    CMlScript* added = parent->AddChild(std::move(node));
    const bool both = number == ctempl_code_under_over_script || number == ctempl_code_op_sub_super ||
                      number == ctempl_code_op_under_over;
    const bool lower_only =
        number == ctempl_code_under_script || number == ctempl_code_op_sub || number == ctempl_code_op_under;
    CommandList commands = NewCommands();
    if (!TemplateCommands(content, both ? 3 : 2, "ReadScript", commands)) return false;
    GiveTemplateAttribute(option, commands, *added);
    if (!ReadPart(commands[0], added->base_box)) return false;
    if (both) return ReadPart(commands[1], added->lower_box) && ReadPart(commands[2], added->upper_box);
    return ReadPart(commands[1], lower_only ? added->lower_box : added->upper_box);
}

namespace {

// Where the sign command of a large-operator or integral template stands: after the operand and the limits the
// template has.
std::size_t LimitsSignPosition(int number, int first_code) {
    switch (number - first_code) {
        case 0:
            return 1;  // no limit
        case 1:
        case 3:
            return 2;  // one limit
        default:
            return 3;  // two limits
    }
}

}  // namespace

bool CMlQvfParser::ReadSum(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    const std::size_t sign_at = LimitsSignPosition(number, ctempl_code_op_box);
    CommandList commands = NewCommands();
    if (!TemplateCommands(content, sign_at + 1, "ReadSum", commands)) return false;
    const std::string_view sign = commands[sign_at].text;
    if (sign.substr(0, kOperatorPrefix.size()) != kOperatorPrefix) return Fail(kIllegalFormat, "ReadSum");
    std::size_t pos = kOperatorPrefix.size();
    SkipGroup(kBrackets, sign, pos);
    const std::string_view group = ReadGroup(kParentheses, sign, pos);
    if (group.size() > kMaxGroupBytes) return Fail(kNoMemory, "ReadSum");
    const Pieces p = Parameters(group);
    if (p.size() < 2) return Fail(kIllegalFormat, "ReadSum");
    auto node = NewNode<CMlSum>(number, ParameterInt(p[0]));
    if (!node) return Fail(kNoMemory, "ReadSum");
    CMlSum* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    if (!ReadPart(commands[0], added->operand)) return false;
    if (sign_at >= 2 && !ReadPart(commands[1], added->lower)) return false;
    return sign_at < 3 || ReadPart(commands[2], added->upper);
}

bool CMlQvfParser::ReadIntegral(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    const std::size_t sign_at = LimitsSignPosition(number, ctempl_code_int_box);
    CommandList commands = NewCommands();
    if (!TemplateCommands(content, sign_at + 1, "ReadIntegral", commands)) return false;
    CommandInfo info;
    if (!PartsOf(commands[sign_at], info)) return false;
    if (info.keyword != kIntegralSign && info.keyword != kStretchy) return Fail(kIllegalFormat, "ReadIntegral");
    const Pieces p = Parameters(info.parameters);
    if (p.size() < 2) return Fail(kIllegalFormat, "ReadIntegral");
    auto node = NewNode<CMlIntegral>(number, info.keyword == kIntegralSign, ParameterInt(p[0]), ParameterInt(p[1]));
    if (!node) return Fail(kNoMemory, "ReadIntegral");
    CMlIntegral* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    if (!ReadPart(commands[0], added->integrand)) return false;
    if (sign_at >= 2 && !ReadPart(commands[1], added->lower)) return false;
    return sign_at < 3 || ReadPart(commands[2], added->upper);
}

bool CMlQvfParser::ReadLongArrow(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    const bool both = number == ctempl_code_arrow_under_over_box;
    const std::size_t sign_at = both ? 2 : 1;
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, sign_at + 1, "ReadLongArrow", commands) ||
        !SignCode(commands[sign_at], kStretchy, "ReadLongArrow", code))
        return false;
    auto node = NewNode<CMlLongArrow>(number, code);
    if (!node) return Fail(kNoMemory, "ReadLongArrow");
    CMlLongArrow* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    if (both) return ReadPart(commands[0], added->under) && ReadPart(commands[1], added->over);
    return ReadPart(commands[0], number == ctempl_code_arrow_under_box ? added->under : added->over);
}

bool CMlQvfParser::ReadUnderOver(int number, std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, 2, "ReadUnderOver", commands) ||
        !SignCode(commands[1], kStretchy, "ReadUnderOver", code))
        return false;
    auto node = NewNode<CMlUnderOver>(number, code);
    if (!node) return Fail(kNoMemory, "ReadUnderOver");
    CMlUnderOver* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->content_box);
}

// ---------------------------------------------------------------------------------------------------------------
// Matrices

bool CMlQvfParser::SetMatrixLine(int line_kind, std::string_view parameters) {
    const Pieces p = Parameters(parameters);
    if (p.size() < kLineParameters) {
        cml_report_error(kIllegalFormat, "SetMatrixLine");
        return false;
    }
    const CMlMatrixLine line{ParameterInt(p[1]), ParameterInt(p[2]), ParameterInt(p[3])};
    (line_kind == kLineHorizontal ? horizontal_lines : vertical_lines).push_back(line);
    return true;
}

bool CMlQvfParser::ReadMatrix(std::string_view option, std::string_view content, CMlTemplate* parent, int rows,
                              int columns, int row_alignment, int column_alignment) {
    ClearMatrixLines();
    const CommandList commands = CommandsWithParts(content);
    // Compared unsigned: a negative column count is refused here.
    if (commands.size() < static_cast<std::size_t>(static_cast<unsigned>(columns)))
        return Fail(kIllegalFormat, "ReadMatrix");
    std::size_t first_column = 0;
    for (; first_column < commands.size(); ++first_column) {
        CommandInfo info;
        if (!PartsOf(commands[first_column], info)) return false;
        if (info.keyword == kHorizontalRule) {
            if (!SetMatrixLine(kLineHorizontal, info.parameters)) return false;
        } else if (info.keyword == kVerticalRule) {
            if (!SetMatrixLine(kLineVertical, info.parameters)) return false;
        } else {
            break;
        }
    }

    // Every column and its cells are checked before the matrix is made: the row count of the text alone would
    // otherwise decide how many cells are made. A matrix larger than the editor's is refused, as the editor's
    // reader refuses it.
    if (rows > kMatrixMaxSize || columns > kMatrixMaxSize) return Fail(kIllegalFormat, "ReadMatrix");
    struct Column {
        CommandList cells;
        int horizontal;
        int vertical;
    };
    std::vector<Column> read_columns;
    const bool swapped = platform_ == 1 && version_number_ >= kMacSwappedVersion;
    for (int k = 0; k < columns; ++k) {
        const std::size_t at = first_column + static_cast<std::size_t>(k);
        CommandInfo info;
        if (at >= commands.size()) return Fail(kIllegalFormat, "ReadMatrix");
        if (!PartsOf(commands[at], info)) return false;
        if (info.keyword != kColumn) return Fail(kIllegalFormat, "ReadMatrix");
        const Pieces q = Parameters(info.parameters);
        if (q.size() < 2) return Fail(kIllegalFormat, "ReadMatrix");
        Column column{CommandsWithParts(info.content), ParameterInt(q[swapped ? 1 : 0]),
                      ParameterInt(q[swapped ? 0 : 1])};
        if (column.cells.size() < static_cast<std::size_t>(static_cast<unsigned>(rows)))
            return Fail(kIllegalFormat, "ReadMatrix");
        read_columns.push_back(std::move(column));
    }

    auto node = NewNode<CMlMatrix>(rows, columns, row_alignment, column_alignment);
    if (!node) return Fail(kNoMemory, "ReadMatrix");
    CMlMatrix* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    // The rules are looked up before any cell is read: a matrix inside a cell reads rules of its own into the
    // parser's lists.
    for (int k = 0; k < columns; ++k) {
        const Column& column = read_columns[static_cast<std::size_t>(k)];
        for (int r = 0; r < rows; ++r) {
            added->SetCellFormat(r, k, column.horizontal, column.vertical, HasHorizontalLine(r, k) ? 1 : 0,
                                 HasVerticalLine(r, k) ? 1 : 0);
        }
    }
    for (int k = 0; k < columns; ++k) {
        const Column& column = read_columns[static_cast<std::size_t>(k)];
        for (int r = 0; r < rows; ++r) {
            if (!ReadPart(column.cells[static_cast<std::size_t>(r)], added->GetCell(r, k))) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Accents, wide symbols, negation and boxes

bool CMlQvfParser::ReadAccent2(std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    Pieces p = NewPieces();
    if (!TemplateCommands(content, 2, "ReadAccent2", commands) ||
        !SignParameters(commands[1], kAccentSign, 2, "ReadAccent2", p))
        return false;
    const int accent_kind = ParameterInt(p[0]);
    const int accent_code = ParameterInt(p[1]);
    CMlAttribute attribute;
    CommandInfo info;
    const bool cut = PartsOf(commands.back(), info);
    ReadTemplateAttributeOf(option, cut, info, attribute);
    CMlBox* box = nullptr;
    if (accent_kind == kAccentThrough) {
        auto node = NewNode<CMlThrough>(CMlThrough::kNoVariation, accent_code);
        if (!node) return Fail(kNoMemory, "ReadAccent2");
        CMlThrough* added = parent->AddChild(std::move(node));
        added->attribute = attribute;
        box = added->box;
    } else {
        auto node = NewNode<CMlAccent>(accent_kind, accent_code, CMlAccent::kBareElement);
        if (!node) return Fail(kNoMemory, "ReadAccent2");
        CMlAccent* added = parent->AddChild(std::move(node));
        added->attribute = attribute;
        box = added->box;
    }
    return ReadPart(commands[0], box);
}

bool CMlQvfParser::ReadWide(std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, 2, "ReadWide", commands) || !SignCode(commands[1], kStretchyWide, "ReadWide", code))
        return false;
    auto node = NewNode<CMlWide>(code);
    if (!node) return Fail(kNoMemory, "ReadWide");
    CMlWide* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->box);
}

bool CMlQvfParser::ReadNegate(std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    int code = 0;
    if (!TemplateCommands(content, 2, "ReadNegate", commands) || !SignCode(commands[1], kStretchy, "ReadNegate", code))
        return false;
    auto node = NewNode<CMlThrough>(code, CMlThrough::kNoVariation);
    if (!node) return Fail(kNoMemory, "ReadNegate");
    CMlThrough* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->box);
}

bool CMlQvfParser::ReadTempBox(std::string_view option, std::string_view content, CMlTemplate* parent) {
    CommandList commands = NewCommands();
    Pieces p = NewPieces();
    if (!TemplateCommands(content, 2, "ReadTempBox", commands) ||
        !SignParameters(commands[1], kStretchy, 2, "ReadTempBox", p))
        return false;
    // The frame's code is the sign's second parameter.
    auto node = NewNode<CMlTempBox>(ParameterInt(p[1]));
    if (!node) return Fail(kNoMemory, "ReadTempBox");
    CMlTempBox* added = parent->AddChild(std::move(node));
    GiveTemplateAttribute(option, commands, *added);
    return ReadPart(commands[0], added->box);
}
