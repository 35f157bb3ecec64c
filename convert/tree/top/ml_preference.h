// The converter's copy of an equation's settings: filled from the "\SETTING" block by the QVF parsers or with
// the built-in defaults of a target by the readers, consulted for sizes, styles and colours, and written back
// as the "\SETTING" block of the QVF text a reader produces. It also answers how a point size is written in
// LaTeX, for the document point size it holds.
#pragma once

#include "convert/tree/ml_base.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CMlPreference : public CMlLatexSizeSource {
public:
    // Capacities of the name fields, terminator included; longer names are cut.
    static constexpr std::size_t kSettingNameBytes = 256;
    static constexpr std::size_t kStyleFontBytes = 256;
    static constexpr std::size_t kFontSlotBytes = 128;
    static constexpr std::size_t kFontNameBytes = 128;
    static constexpr std::size_t kColorNameBytes = 260;
    static constexpr int kGapColumns = 11;
    static constexpr int kRadicalParameterCount = 5;
    static constexpr int kArrowheadValues = 14;

    // Unit codes of size and spacing records.
    enum Unit { kUnitPercent = 1, kUnitPoint, kUnitQ, kUnitMillimetre, kUnitInch, kUnitPica };

    struct Style {
        int id;
        std::string font_name;
        int face;  // as a "\STYLE" row writes it: bit value 1 bold, 2 italic
        bool operator==(const Style&) const = default;
    };
    struct Size {
        int id;
        int unit;
        double value;
        bool operator==(const Size&) const = default;
    };
    struct Gap {
        int row_class;
        std::array<int, kGapColumns> values;
        bool operator==(const Gap&) const = default;
    };
    using RadicalParameters = std::array<double, kRadicalParameterCount>;
    struct FontSlot {
        int slot;
        std::string font_name;
        bool operator==(const FontSlot&) const = default;
    };
    struct Font {
        int id;
        std::string name;
        bool operator==(const Font&) const = default;
    };
    using Arrowhead = std::array<int, kArrowheadValues>;
    // Components are fractions 0 to 1 in Windows settings and 16-bit values 0 to 65535 in Mac settings.
    struct Color {
        int id;
        std::string name;
        double red;
        double green;
        double blue;
        double fourth;
        bool operator==(const Color&) const = default;
    };

    CMlPreference() = default;
    ~CMlPreference() override = default;
    // Moved as well as copied: a settings block holds hundreds of rows, and a list of them (the parser's
    // headers) moves them as it reorders.
    CMlPreference(const CMlPreference&) = default;
    CMlPreference& operator=(const CMlPreference&) = default;
    CMlPreference(CMlPreference&&) noexcept = default;
    CMlPreference& operator=(CMlPreference&&) noexcept = default;
    // Every row alike: the same settings block is written for both.
    bool operator==(const CMlPreference&) const = default;

    // The face (CMlAttribute's bit values 2 bold, 4 italic) of a style row's value (bit values 1 bold, 2 italic).
    static int FaceOfStyleRow(int value);

    // Replaces every list with the built-in settings of the target (0 Windows, 1 Mac) and version.
    void SetBuiltinDefaults(int platform, int version);

    // The records are taken by value: a name given as a temporary is moved in, not copied.
    void AddStyle(Style style);
    void AddSize(const Size& size) { sizes_.push_back(size); }
    void AddSpacing(const Size& spacing) { spacings_.push_back(spacing); }
    void AddFontSlot(FontSlot slot);
    void AddFont(Font font);
    void AddColor(Color color);
    // Room for rows about to be added, so that a whole settings block fills each list without regrowing it.
    void ReserveRows(std::size_t styles, std::size_t sizes, std::size_t spacings, std::size_t font_slots);

    bool FindSize(int id, Size& size) const;
    // The value and unit text of a size; false, with error code 3, when there is no such size, and false with
    // unit "pt" when its unit code is unknown.
    bool GetFontSize(int id, double& value, std::string& unit) const;
    bool GetStyle(int id, Style& style) const;
    // The style row of that id where it stands, without a copy of its name; null when there is none.
    const Style* FindStyle(int id) const;
    bool FindColor(int id, Color& color) const;
    // The colour as 0xRRGGBB; the built-in "Normal Text" when there is no such colour.
    int GetColor(int id, bool sixteen_bit) const;
    bool HasColor(int id) const;
    bool HasFont(int id) const;
    // The id of the colour with exactly these components; when there is none and add is set, a new colour
    // "Color <id>" from id 128 upward. -1 when there is none and add is not set.
    int GetColorIndex(int rgb, bool add, bool sixteen_bit);
    // The id of the font of that name; when there is none and add is set, a new font from id 0 upward.
    int AddNewFont(const std::string& name, bool add);
    // The text styles take "Times New Roman".
    void SetTextFont();
    // The document point size (10, 11 or 12) from size 0.
    void SetBaseFontSize();
    int GetDocumentPointSize() const { return document_point_size_; }

    // The "\SETTING" block: setting names, colours, background colour, SUM, INT and SHOWBASE. Colour
    // components are written as the 16-bit values the QVF reader takes, from fractions or (sixteen_bit) from
    // 16-bit components.
    // With styles_and_sizes, the style and size rows too.
    std::string WriteSetting(bool sixteen_bit, bool styles_and_sizes = false) const;

    std::string LatexSizeCommand(double size) const override;
    std::string LatexScriptStyle(double size) const override;
    // The LaTeX size command at the position ("\tiny" ... "\Huge", ended by the text or a character that is
    // neither letter nor digit): its length, and its point size for the document point size. 0 when none.
    std::size_t ParseLatexSizeCommand(std::string_view text, std::size_t position, double& point_size) const;

    const std::vector<std::string>& GetSettingNames() const { return setting_names_; }
    const std::vector<Style>& GetStyles() const { return styles_; }
    const std::vector<Size>& GetSizes() const { return sizes_; }
    const std::vector<Size>& GetSpacings() const { return spacings_; }
    const std::vector<Gap>& GetGaps() const { return gaps_; }
    const std::vector<RadicalParameters>& GetRadicalParameters() const { return radical_parameters_; }
    const std::vector<FontSlot>& GetFontSlots() const { return font_slots_; }
    const std::vector<Font>& GetFonts() const { return fonts_; }
    const std::vector<Arrowhead>& GetLeftArrowheads() const { return left_arrowheads_; }
    const std::vector<Arrowhead>& GetRightArrowheads() const { return right_arrowheads_; }
    const std::vector<Color>& GetColors() const { return colors_; }
    const std::vector<int>& GetBackgroundColors() const { return background_colors_; }
    const std::vector<int>& GetSumChoices() const { return sum_choices_; }
    const std::vector<int>& GetIntChoices() const { return int_choices_; }
    const std::vector<int>& GetShowBase() const { return show_base_; }

private:
    std::vector<std::string> setting_names_;
    std::vector<Style> styles_;
    std::vector<Size> sizes_;
    std::vector<Size> spacings_;
    std::vector<Gap> gaps_;
    std::vector<RadicalParameters> radical_parameters_;
    std::vector<FontSlot> font_slots_;
    std::vector<Font> fonts_;
    std::vector<Arrowhead> left_arrowheads_;
    std::vector<Arrowhead> right_arrowheads_;
    std::vector<Color> colors_;
    std::vector<int> background_colors_;
    std::vector<int> sum_choices_;
    std::vector<int> int_choices_;
    std::vector<int> show_base_;
    // Until SetBaseFontSize runs, the size of the built-in default size 0.
    int document_point_size_ = 12;
};
