/*
 * Tests the translator that pulls the program's native equation text out of clipboard data and out
 * of equation-stream bytes. descriptor() builds an object descriptor whose type name sits at
 * k_descriptor_name_at as little-endian UTF-16, and embedded() wraps text in leading junk and
 * trailing braces. translate() puts the formats into a memory_clipboard and runs Translate on it.
 * The tests check that a known type name with object data gives 1 and exactly the native text.
 * They also check that unknown or malformed input gives 0 and leaves the output string as it was,
 * that FindNativeText bounds the text by counting braces, and that ConvertMTEF refuses data it
 * cannot convert or whose stream lies outside the bytes.
 */
#include "app/ole/data_object_translator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace qv::app;

// An object descriptor: 52 bytes of record, then the type name in UTF-16, padded to `size`.
std::string descriptor(std::u16string_view name, std::size_t size) {
    // Zero bytes up to the name offset, so the UTF-16 name starts exactly there.
    std::string d(k_descriptor_name_at, '\0');
    // Each code unit is written low byte first; u'Q' (0x51) becomes 0x51 0x00.
    for (char16_t unit : name) {
        d += static_cast<char>(unit & 0xFF);
        d += static_cast<char>(unit >> 8);
    }
    // The first resize only pads and the second cuts, so a size below the record plus the name
    // truncates the name. With the 52-byte record the helper's comment gives, "Quorvelix Equation"
    // (18 units, 36 bytes) ends at 88, so size 87 drops its last byte.
    d.resize(std::max(size, d.size()), '\0');
    d.resize(size, '\0');
    return d;
}

// The content braces balance, so the native text ends at the final brace here and not at the extra
// braces embedded() appends.
const std::string k_qvf = "\\INFORMATION\r{\\VER(7)}\r\\SETTING\r{}\r\\CONTENT\r{\r\\B{\\C(a){\\C(b)}}\r}";

// The length 9 keeps the embedded NUL bytes. The junk before and the "}} tail" after must both be
// cut away by the translator.
std::string embedded(const std::string& inside) { return std::string("\x01\x00\x02 junk ", 9) + inside + "}} tail"; }

// Returns Translate's answer. Callers seed out with "unchanged" to see whether it was written.
int translate(const clipboard_formats& formats, std::string& out) {
    memory_clipboard data;
    data.set(formats);
    CDataObjectTranslator translator;
    return translator.Translate(&data, out);
}

// A 120-byte descriptor naming the program's own type, plus embedded object data, yields 1 and the
// text alone, without the junk prefix or tail.
TEST(DataObjectTranslator, OurOwnObjectGivesTheQvfTextInsideIt) {
    std::string out = "unchanged";
    EXPECT_EQ(
        translate({{"Object Descriptor", descriptor(u"Quorvelix Equation", 120)}, {"Embedded Object", embedded(k_qvf)}},
                  out),
        1);
    EXPECT_EQ(out, k_qvf);
}

TEST(DataObjectTranslator, ObjectsItDoesNotKnowGiveNothing) {
    struct row {
        const char* what;
        clipboard_formats formats;
    };
    const row rows[] = {
        {"no descriptor", {{"Embedded Object", embedded(k_qvf)}}},
        {"descriptor one byte short",
         {{"Object Descriptor", descriptor(u"Quorvelix Equation", 87)}, {"Embedded Object", embedded(k_qvf)}}},
        {"no object data", {{"Object Descriptor", descriptor(u"Quorvelix Equation", 120)}}},
        {"another program's object",
         {{"Object Descriptor", descriptor(u"Paint Picture", 120)}, {"Embedded Object", embedded(k_qvf)}}},
        {"the English name of Equation 3.0",
         {{"Object Descriptor", descriptor(u"Microsoft Equation 3.0", 120)}, {"Embedded Object", embedded(k_qvf)}}},
        {"a descriptor shorter than its name", {{"Object Descriptor", std::string(60, 'Q')}}},
    };
    // Every row misses one condition, and each must answer 0 without touching out.
    for (const row& r : rows) {
        std::string out = "unchanged";
        EXPECT_EQ(translate(r.formats, out), 0) << r.what;
        EXPECT_EQ(out, "unchanged") << r.what;
    }
    CDataObjectTranslator translator;
    std::string out;
    // A null data object is answered with 0.
    EXPECT_EQ(translator.Translate(nullptr, out), 0);
}

TEST(DataObjectTranslator, TheNativeTextEndsAtTheBraceThatClosesTheContent) {
    struct row {
        std::string bytes;
        int found;
        std::string text;
    };
    const row rows[] = {
        {"xx\\INFORMATION{}\\CONTENT{\\B{a{b}c}}yy}", 1, "\\INFORMATION{}\\CONTENT{\\B{a{b}c}}"},
        {"\\INFORMATION only", 0, ""},
        {"\\CONTENT{} before \\INFORMATION", 0, ""},
        {"\\INFORMATION\\CONTENT{\\B{", 0, ""},  // never closed
        {"\\INFORMATION\\CONTENT}}{x}", 0, ""},  // the count never comes back to 0
    };
    // On failure out must stay empty, since every failing row expects "".
    for (const row& r : rows) {
        std::string out;
        EXPECT_EQ(CDataObjectTranslator::FindNativeText(reinterpret_cast<const std::uint8_t*>(r.bytes.data()),
                                                        r.bytes.size(), out),
                  r.found)
            << r.bytes;
        EXPECT_EQ(out, r.text);
    }
}

// A found header whose data neither MathType reader converts answers 0, and the object's own QVF text (when it
// has some) is still found.
TEST(DataObjectTranslator, MtefThatDoesNotConvertAnswersNothing) {
    // Four header bytes, then data that cannot be converted.
    const std::string mtef = std::string("\x05\x01\x01\x06", 4) + "equation data";
    std::string out = "unchanged";
    EXPECT_EQ(CDataObjectTranslator::ConvertMTEF(reinterpret_cast<const std::uint8_t*>(mtef.data()), mtef.size(), out),
              0);
    EXPECT_EQ(out, "unchanged");
    // Conversion fails here, yet the same Embed Source bytes also hold embedded native text, which
    // is found instead, giving 1.
    EXPECT_EQ(translate({{"Object Descriptor", descriptor(u"MathType 6.0 Equation", 100)},
                         {"Embed Source", mtef + embedded(k_qvf)}},
                        out),
              1);
    EXPECT_EQ(out, k_qvf);
    out = "unchanged";
    // The size 82 holds exactly the 15-unit name after the 52-byte record. With only unconvertible
    // data the answer is 0.
    EXPECT_EQ(
        translate({{"Object Descriptor", descriptor(u"Microsoft \u6570\u5f0f 3.", 82)}, {"Embed Source", mtef}}, out),
        0);
    EXPECT_EQ(out, "unchanged");
}

// A version 3 coproduct with limits beside it (variation 2), which the MathType reader once refused and the
// direct import read, is the coproduct template with its limits whichever reader takes it: the two agree on it now.
TEST(DataObjectTranslator, AVersion3CoproductWithLimitsBesideIsItsTemplate) {
    // The length is given explicitly so that the zero bytes stay in the string.
    const std::string mtef(
        "\x03\x01\x01\x03\x00\x01\x03\x22\x02\x00\x01\x02\x83\x78\x00\x00\x01\x02\x83\x69\x00\x00"
        "\x11\x01\x02\x86\x10\x22\x00\x00\x00\x00\x00",
        33);
    std::string out = "unchanged";
    EXPECT_EQ(CDataObjectTranslator::ConvertMTEF(reinterpret_cast<const std::uint8_t*>(mtef.data()), mtef.size(), out),
              1);
    // The direct conversion and the path through Translate must both produce the same template
    // text.
    EXPECT_NE(out.find("\\T(36){"), std::string::npos) << out;
    EXPECT_NE(out.find("(145,1)"), std::string::npos) << out;
    out = "unchanged";
    EXPECT_EQ(
        translate({{"Object Descriptor", descriptor(u"MathType 6.0 Equation", 100)}, {"Embed Source", mtef}}, out), 1);
    EXPECT_NE(out.find("\\T(36){"), std::string::npos) << out;
}

// A compound file's directory entry gives the stream's size and place; both come from the data.
TEST(DataObjectTranslator, AnEquationStreamOutsideTheDataIsRefused) {
    // The stream name as 16 bytes of UTF-16, low byte first.
    const std::string entry_name("E\0q\0u\0a\0t\0i\0o\0n\0", 16);
    struct row {
        std::size_t data_after_entry;
        std::uint16_t stream;
    };
    // data_after_entry counts bytes from the start of the entry. Rows of 60 and 121 are too short
    // to hold the stream field, and the rest name a stream that the bytes cannot contain.
    for (const row& r : {row{60, 0}, row{121, 0}, row{300, 4}, row{520, 100}, row{520, 0xFFFF}}) {
        std::string bytes = std::string("\x05\x00\x00\x05", 4) + "head" + entry_name;
        // e is 8, the four header bytes plus "head".
        const std::size_t e = bytes.size() - entry_name.size();
        bytes.resize(e + r.data_after_entry, 'z');
        // The 16-bit stream field sits at entry offset 120, low byte first, and is written only
        // when both of its bytes exist.
        if (bytes.size() >= e + 122) {
            bytes[e + 120] = static_cast<char>(r.stream & 0xFF);
            bytes[e + 121] = static_cast<char>(r.stream >> 8);
        }
        std::string out = "unchanged";
        EXPECT_EQ(
            CDataObjectTranslator::ConvertMTEF(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out),
            0)
            << r.data_after_entry;
        EXPECT_EQ(out, "unchanged");
    }
}

}  // namespace
