#include "convert/readers/latex/ml_latex_tables.h"

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_symbol_table.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Tables {
    std::vector<CMlLatexCommandRow> spacing;
    std::vector<CMlLatexCommandRow> commands;
    std::vector<CMlLatexEnvironmentRow> environments;
    std::vector<CMlLatexUnitRow> units;
    std::vector<CMlLatexCodeRow> colours;
    std::vector<CMlLatexCodeRow> fences;
    std::vector<CMlLatexCodeRow> accents;
    std::vector<CMlLatexCodeRow> decorations;
    std::vector<CMlLatexCodeRow> arrows;
    // Looked up for every command a formula holds: by hash rather than by comparing names down a tree. The names
    // are views of the tables' text, which the program holds for its whole run.
    std::unordered_map<std::string_view, std::string> characters;
    std::unordered_map<std::string_view, std::string> aliases;
};

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

int Number(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The file is part of the program: a malformed row is a build mistake, caught by the first test that reads.
Tables Parse(std::string_view text) {
    Tables tables;
    std::string table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitFields(line);
        if (line[0] == '@') {
            table = f[0].substr(1);
            continue;
        }
        const auto need = [&](std::size_t count) {
            if (f.size() != count) throw std::logic_error("latex reader tables: bad row in @" + table);
        };
        if (table == "spacing" || table == "commands") {
            need(4);
            (table == "spacing" ? tables.spacing : tables.commands)
                .push_back({f[0], Number(f[1]), Number(f[2]), Number(f[3])});
        } else if (table == "environments") {
            need(3);
            tables.environments.push_back({f[0], f[1], Number(f[2])});
        } else if (table == "units") {
            need(2);
            tables.units.push_back({f[0], std::strtod(f[1].c_str(), nullptr)});
        } else if (table == "colours") {
            need(2);
            tables.colours.push_back({f[0], 0, static_cast<int>(std::strtol(f[1].c_str(), nullptr, 16))});
        } else if (table == "characters" || table == "aliases") {
            need(2);
            (table == "characters" ? tables.characters : tables.aliases).emplace(line.substr(0, f[0].size()), f[1]);
        } else if (table == "decorations") {
            need(3);
            tables.decorations.push_back({f[0], Number(f[1]), Number(f[2])});
        } else {
            need(2);
            std::vector<CMlLatexCodeRow>* rows = table == "fences"    ? &tables.fences
                                                 : table == "accents" ? &tables.accents
                                                 : table == "arrows"  ? &tables.arrows
                                                                      : nullptr;
            if (rows == nullptr) throw std::logic_error("latex reader tables: unknown table @" + table);
            rows->push_back({f[0], 0, Number(f[1])});
        }
    }
    return tables;
}

const Tables& All() {
    static const Tables tables = Parse(cml_latex_reader_tables_text());
    return tables;
}

const CMlLatexCodeRow* Find(const std::vector<CMlLatexCodeRow>& rows, std::string_view name) {
    for (const CMlLatexCodeRow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

constexpr int kArrayKinds[] = {20, 48, 49, 50};

}  // namespace

const std::vector<CMlLatexCommandRow>& cml_latex_spacing_table() { return All().spacing; }
const std::vector<CMlLatexCommandRow>& cml_latex_command_table() { return All().commands; }
const std::vector<CMlLatexEnvironmentRow>& cml_latex_environment_table() { return All().environments; }
const std::vector<CMlLatexUnitRow>& cml_latex_length_units() { return All().units; }

int cml_latex_colour_by_name(std::string_view name) {
    const CMlLatexCodeRow* row = Find(All().colours, name);
    return row ? row->code : -1;
}

int cml_latex_fence_code(std::string_view fence) {
    const CMlLatexCodeRow* row = Find(All().fences, fence);
    return row ? row->code : -1;
}

int cml_latex_accent_code(std::string_view name) {
    const CMlLatexCodeRow* row = Find(All().accents, name);
    return row ? row->code : -1;
}

bool cml_latex_decoration(std::string_view name, int& kind, int& code) {
    const CMlLatexCodeRow* row = Find(All().decorations, name);
    if (row == nullptr) return false;
    kind = row->kind;
    code = row->code;
    return true;
}

std::string cml_latex_character_by_name(std::string_view name) {
    const auto& characters = All().characters;
    const auto found = characters.find(name);
    return found == characters.end() ? std::string() : found->second;
}

std::string_view cml_latex_command_alias(std::string_view name) {
    const auto& aliases = All().aliases;
    const auto found = aliases.find(name);
    return found == aliases.end() ? name : found->second;
}

int cml_latex_arrow_code(std::string_view name) {
    const CMlLatexCodeRow* row = Find(All().arrows, name);
    return row ? row->code : -1;
}

double cml_latex_unit_factor(std::string_view unit) {
    for (const CMlLatexUnitRow& row : All().units)
        if (row.name == unit) return row.factor;
    return 1;
}

bool cml_latex_is_array_kind(int kind) {
    for (int k : kArrayKinds)
        if (k == kind) return true;
    return false;
}

namespace {

// Every LaTeX name a converter table gives a row for, whatever the target: a name outside the set is in no row,
// and is refused without the row-by-row scan of the table.
using NameSet = std::unordered_set<std::string_view>;

void AddName(NameSet& names, const char* name) {
    if (name != nullptr) names.insert(name);
}

const NameSet& OperatorNames() {
    static const NameSet names = [] {
        NameSet all;
        for (const CMlIntegralRow& row : cml_integral_table()) {
            AddName(all, row.latex);
            AddName(all, row.latex2);
        }
        for (const CMlBigopRow& row : cml_bigop_table()) AddName(all, row.latex);
        return all;
    }();
    return names;
}

const NameSet& CharacterNames() {
    static const NameSet names = [] {
        NameSet all;
        for (const CMlCharacterRow& row : cml_character_table()) AddName(all, row.latex);
        return all;
    }();
    return names;
}

}  // namespace

std::optional<CMlIntegralRow> cml_latex_integral(std::string_view name, int platform, int version) {
    const std::string_view command = cml_latex_command_alias(name);
    if (OperatorNames().count(command) == 0) return std::nullopt;
    return cml_integral_by_latex(std::string(command), platform, version);
}

std::optional<CMlBigopRow> cml_latex_bigop(std::string_view name, int platform, int version) {
    const std::string_view command = cml_latex_command_alias(name);
    if (OperatorNames().count(command) == 0) return std::nullopt;
    return cml_bigop_by_latex(std::string(command), platform, version);
}

int32_t cml_latex_symbol_id(std::string_view name) { return cml_symbol_id_by_latex(cml_latex_command_alias(name)); }

int32_t cml_latex_character_code(std::string_view text, int platform, int version) {
    if (CharacterNames().count(text) == 0) return -1;
    return cml_char_by_latex(std::string(text), platform, version);
}
