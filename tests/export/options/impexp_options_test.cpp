/*
 * Checks how CImportExportOptions reads and writes its settings through an in-memory profile
 * store. A fresh store yields the factory values, flags count as on only when stored as 1, and the
 * end-clause flag depends on a second key. Sixteen-bit fields keep their low bits, and every
 * setting survives a Save followed by a Load. The fixture pins XDG_DOCUMENTS_DIR, so the default
 * folders resolve to a known path. Each test writes raw integers under k_section_impexp_options,
 * then calls Load and inspects m_options or the public fields.
 */
#include "export/options/impexp_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/system/system.h"

namespace {

using qv::platform::k_section_impexp_options;
using qv::platform::make_memory_profile;

class ImpExpOptions : public ::testing::Test {
protected:
    // Remembers whether the variable was set, and to what, before overwriting it, so that TearDown
    // can put the process environment back exactly.
    void SetUp() override {
        const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
        saved_ = documents != nullptr ? std::optional<std::string>(documents) : std::nullopt;
        ::setenv("XDG_DOCUMENTS_DIR", "/home/someone/Papers", 1);
    }
    // Unsets the variable when it was absent before, so that later tests in the same process do
    // not inherit the pinned folder.
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_DOCUMENTS_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DOCUMENTS_DIR");
        }
    }
    std::optional<std::string> saved_;
};

// An empty store makes Load fall back on every default, so the loaded options must equal
// GetFactoryValues as a whole and field by field.
TEST_F(ImpExpOptions, AFreshProfileGivesEveryDefault) {
    auto store = make_memory_profile();
    CImportExportOptions options;
    options.Load(*store);
    EXPECT_EQ(options.GetOptions(), CImportExportOptions::GetFactoryValues());
    const impexp_options_t o = options.GetOptions();
    EXPECT_EQ(o.CompactFormat, 1);
    EXPECT_EQ(o.EPSIncludeTIFF, 1);
    EXPECT_EQ(o.MathMLExpFormat, 2);
    EXPECT_EQ(o.ClipboardTextIdx, 2);
    EXPECT_EQ(o.MathMLImpTexAnno, 0);
    EXPECT_EQ(o.EPSUseMinBoundingBox, 1);
    EXPECT_EQ(o.MathSpeechReadByWord, 1);
    EXPECT_EQ(o.SpeechDefaultLink, k_default_speech_link);
    EXPECT_EQ(options.UseDafaultNameFormatSaveAs, 1);
    EXPECT_EQ(options.UserDefineNameFormatSaveAs, "{DOCNAME}");
    EXPECT_EQ(options.ConvertFileMacroFormat, "{DOCNAME}");
    EXPECT_EQ(options.NextValueInNameSaveAs, 1);
    EXPECT_EQ(options.ConvertFileNextNumber, 1);
    EXPECT_EQ(options.ConvertFileSaveLog, 0);
    // All three default folders come from the pinned documents directory when the store names
    // none.
    for (const std::string& folder :
         {options.GetDefaultPathSaveAs(), options.GetDefaultPathConvert(), options.GetDefaultPathStyleSet()}) {
        EXPECT_EQ(folder, "/home/someone/Papers");
    }
}

// The stored values 2 and -1 both read as 0, and only an exact 1 reads as 1. Save then writes the
// read value back, so the fallback 7 is never returned and 0 comes out.
TEST_F(ImpExpOptions, FlagsReadAsOneOnlyWhenStoredAsOne) {
    auto store = make_memory_profile();
    store->write_int(k_section_impexp_options, "EPSRGBColor", 2);
    store->write_int(k_section_impexp_options, "CompactFormat", -1);
    store->write_int(k_section_impexp_options, "PNGWhiteBackground", 1);
    CImportExportOptions options;
    options.Load(*store);
    EXPECT_EQ(options.m_options.EPSRGBColor, 0);
    EXPECT_EQ(options.m_options.CompactFormat, 0);
    EXPECT_EQ(options.m_options.PNGWhiteBackground, 1);
    ASSERT_TRUE(options.Save(*store));
    EXPECT_EQ(store->get_int(k_section_impexp_options, "EPSRGBColor", 7), 0);
}

// A stored end clause of 1 still reads as 0 until MathSpeechAllEndClause is also 1. Calling Load
// again on the same object reads the store afresh.
TEST_F(ImpExpOptions, TheEndClauseNeedsTheAllEndClause) {
    auto store = make_memory_profile();
    store->write_int(k_section_impexp_options, "MathSpeechEndClause", 1);
    CImportExportOptions options;
    options.Load(*store);
    EXPECT_EQ(options.m_options.MathSpeechEndClause, 0);
    store->write_int(k_section_impexp_options, "MathSpeechAllEndClause", 1);
    options.Load(*store);
    EXPECT_EQ(options.m_options.MathSpeechEndClause, 1);
}

// 0x10007 keeps only its low sixteen bits and becomes 7. The value -3 is stored as it is, with no
// range check. 0x12345 survives whole, so that field holds more than sixteen bits.
TEST_F(ImpExpOptions, SixteenBitFieldsKeepTheLowBitsAndValuesAreNotRangeChecked) {
    auto store = make_memory_profile();
    store->write_int(k_section_impexp_options, "MathMLExpFormat", 0x10007);
    store->write_int(k_section_impexp_options, "ClipboardTextIdx", -3);
    store->write_int(k_section_impexp_options, "LaTeXExpPackages", 0x12345);
    CImportExportOptions options;
    options.Load(*store);
    EXPECT_EQ(options.m_options.MathMLExpFormat, 7);
    EXPECT_EQ(options.m_options.ClipboardTextIdx, -3);
    EXPECT_EQ(options.m_options.LaTeXExpPackages, 0x12345);
}

// The save-as folder was never set, so after the round trip it still falls back on the pinned
// documents directory.
TEST_F(ImpExpOptions, EverythingSurvivesSaveAndLoad) {
    auto store = make_memory_profile();
    CImportExportOptions options;
    options.Load(*store);
    options.m_options.MathMLExpFormat = 1;
    options.m_options.MathMLExpEntity = 2;
    options.m_options.EPSRGBColor = 1;
    options.m_options.SpeechDefaultLink = "https://speech.example/?q=";
    options.m_options.LaTeXExpNewLine = 2;
    options.UserDefineNameFormatSaveAs = "{DOCNAME}-{#}";
    options.NextValueInNameSaveAs = 12;
    options.SetDefaultPathConvert("/tmp/out");
    options.ConvertFileSaveLog = 1;
    ASSERT_TRUE(options.Save(*store));
    CImportExportOptions again;
    again.Load(*store);
    EXPECT_EQ(again.GetOptions(), options.GetOptions());
    EXPECT_EQ(again.UserDefineNameFormatSaveAs, "{DOCNAME}-{#}");
    EXPECT_EQ(again.NextValueInNameSaveAs, 12);
    EXPECT_EQ(again.GetDefaultPathConvert(), "/tmp/out");
    EXPECT_EQ(again.GetDefaultPathSaveAs(), "/home/someone/Papers");
    EXPECT_EQ(again.ConvertFileSaveLog, 1);
    // The key keeps its historical spelling.
    EXPECT_EQ(store->get_int(k_section_impexp_options, "UseDafaultNameFormatSaveAs", 9), 1);
}

// GetOptions hands back a value, so a later change to m_options leaves the earlier copy at its
// default of 1.
TEST_F(ImpExpOptions, ACopyIsNotChangedByTheHolder) {
    CImportExportOptions options;
    auto store = make_memory_profile();
    options.Load(*store);
    const impexp_options_t copy = options.GetOptions();
    options.m_options.CompactFormat = 0;
    EXPECT_EQ(copy.CompactFormat, 1);
}

}  // namespace
