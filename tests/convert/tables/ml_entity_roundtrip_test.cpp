// Every entity name the notation tables write, through the XML layer the way a writer and the reader use it:
// written as an entity reference, serialised, parsed against the bundled entity set and looked up again. The name
// must mean exactly its row's character, and where the table has a reverse look-up the character must land on
// the row's code again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"

namespace {

const std::string kMathNs = "http://www.w3.org/1998/Math/MathML";
const std::string kDoctype = "<!DOCTYPE math SYSTEM \"MATHML.DTD\">\n";

bool IsName(const char* entity) {
    const std::string text = entity;
    return text != "?" && text.compare(0, 2, "#x") != 0;
}

// The character each entity name reads back as; nothing when the document is refused or a name does not stand
// for exactly one character.
std::vector<std::optional<uint32_t>> ReadBack(const std::vector<std::string>& names) {
    std::string written;
    {
        CMlXMLDocument document;
        EXPECT_TRUE(document.CreateByRoot("math", kMathNs));
        for (const std::string& name : names) {
            CMlXMLElement mi = document.CreateElement("mi");
            document.GetRootElement().AppendChild(mi);
            mi.AppendChild(document.CreateEntityReference(name));
        }
        written = document.GetXML(false);
    }
    std::vector<std::optional<uint32_t>> read(names.size());
    CMlXMLDocument document;
    if (!document.CreateByXML(kDoctype + written)) {
        ADD_FAILURE() << CMlError::GetInstance().GetMessage();
        return read;
    }
    CMlXMLNodeList items = document.GetRootElement().GetChildNodes();
    EXPECT_EQ(items.GetLength(), names.size());
    for (std::size_t i = 0; i < names.size() && i < items.GetLength(); ++i) {
        CMlXMLNode text = items.Item(i).GetChildNodes().Item(0);
        bool non_ascii = false;
        unsigned int code = 0;
        std::string utf8;
        std::size_t position = 0;
        if (text.IsNull() || text.GetNextValueChar(non_ascii, code, utf8, position)) continue;
        if (text.GetNextValueChar(non_ascii, code, utf8, position)) read[i] = code;
    }
    return read;
}

struct Named {
    std::string where;  // table and row, for messages
    std::string entity;
    int32_t unicode;
    int32_t code;  // the row's id or code; unused where the table has no reverse look-up
    bool preferred;
};

// Checks that each name reads back as its row's character and, through `lookup`, lands on the row's code (or,
// for a row that does not win the reverse look-up, on a code that `has_character` says carries the character).
void ExpectRoundTrip(const std::vector<Named>& rows, const std::function<int32_t(int32_t)>& lookup = {},
                     const std::function<bool(int32_t, int32_t)>& has_character = {}) {
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> names;
    for (const Named& row : rows) names.push_back(row.entity);
    const std::vector<std::optional<uint32_t>> read = ReadBack(names);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Named& row = rows[i];
        ASSERT_TRUE(read[i].has_value()) << row.where << " &" << row.entity << "; is not one character";
        EXPECT_EQ(*read[i], static_cast<uint32_t>(row.unicode)) << row.where << " &" << row.entity << ";";
        if (!lookup) continue;
        const int32_t landed = lookup(static_cast<int32_t>(*read[i]));
        if (row.preferred)
            EXPECT_EQ(landed, row.code) << row.where << " &" << row.entity << ";";
        else
            EXPECT_TRUE(has_character(landed, row.unicode)) << row.where << " &" << row.entity << "; -> " << landed;
    }
}

std::vector<Named> NamedRows(const char* table, std::span<const CMlSymbolRow> rows) {
    std::vector<Named> named;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CMlSymbolRow& row = rows[i];
        if (IsName(row.entity))
            named.push_back({std::string(table) + " row " + std::to_string(i) + " (" + std::to_string(row.id) + ")",
                             row.entity, row.unicode, row.id, row.preferred == 1});
    }
    return named;
}

bool HasRow(std::span<const CMlSymbolRow> rows, int32_t id, int32_t unicode) {
    for (const CMlSymbolRow& row : rows)
        if (row.id == id && row.unicode == unicode) return true;
    return false;
}

TEST(MlEntityRoundTrip, SymbolTable) {
    const std::vector<Named> rows = NamedRows("symbol", cml_symbol_table());
    EXPECT_GT(rows.size(), 550u);
    ExpectRoundTrip(rows, cml_symbol_id_by_unicode,
                    [](int32_t id, int32_t unicode) { return HasRow(cml_symbol_table(), id, unicode); });
}

TEST(MlEntityRoundTrip, StretchySymbolTable) {
    ExpectRoundTrip(NamedRows("stretchy", cml_variable_table()), cml_variable_by_unicode,
                    [](int32_t code, int32_t unicode) { return HasRow(cml_variable_table(), code, unicode); });
}

// A code is written from its last row: whatever the entity mode, the same character.
TEST(MlEntityRoundTrip, StretchyCodesWriteOneCharacterInEveryMode) {
    for (const CMlSymbolRow& row : cml_variable_table()) {
        const std::string named = cml_variable_entity(row.id, 2);
        const std::string numeric = cml_variable_entity(row.id, 0);
        if (!IsName(named.c_str())) continue;
        const std::vector<std::optional<uint32_t>> read = ReadBack({named});
        ASSERT_TRUE(read[0].has_value()) << row.id;
        char hex[16];
        std::snprintf(hex, sizeof hex, "#x%x", *read[0]);
        EXPECT_EQ(numeric, hex) << "code " << row.id << " &" << named << ";";
    }
}

TEST(MlEntityRoundTrip, EmbellishmentAndEntityUseTables) {
    ExpectRoundTrip(NamedRows("embellishment", cml_embell_table()));
    ExpectRoundTrip(NamedRows("entity use", cml_entity_use_table()));
}

TEST(MlEntityRoundTrip, CharacterTable) {
    std::vector<Named> rows;
    for (const CMlCharacterRow& row : cml_character_table())
        if (IsName(row.entity))
            rows.push_back({"character U+" + std::to_string(row.unicode), row.entity, row.unicode, row.unicode, true});
    EXPECT_GT(rows.size(), 140u);
    // The table is keyed by the character itself: reading it back must find the same name.
    ExpectRoundTrip(rows, [](int32_t unicode) {
        const std::string entity = cml_char_entity(unicode, 2);
        for (const CMlCharacterRow& row : cml_character_table())
            if (entity == row.entity) return row.unicode;
        return -1;
    });
}

TEST(MlEntityRoundTrip, LetterTables) {
    const struct {
        const char* name;
        std::span<const CMlLetterRow> rows;
    } tables[] = {
        {"double-struck", cml_doublestruck_table()},
        {"script", cml_script_table()},
        {"fraktur", cml_fraktur_table()},
    };
    for (const auto& table : tables) {
        std::vector<Named> rows;
        for (std::size_t i = 0; i < table.rows.size(); ++i)
            rows.push_back({std::string(table.name) + " " + static_cast<char>('A' + i), table.rows[i].entity,
                            table.rows[i].unicode, 0, true});
        ExpectRoundTrip(rows);
    }
}

}  // namespace
