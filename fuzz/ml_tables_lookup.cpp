// Feeds outside text to the notation look-ups that readers call on input they have not validated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/tables/ml_char_table.h"
#include "convert/tables/ml_form_table.h"
#include "convert/tables/ml_space_table.h"
#include "convert/tables/ml_symbol_table.h"
#include "convert/tables/ml_word_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cml_symbol_id_by_asciimath(text);
    cml_symbol_id_by_speech(text);
    cml_symbol_id_by_entity(text);
    cml_symbol_id_by_latex(text);
    // Where no LaTeX symbol matches at pos the scan steps on one character, otherwise it jumps to
    // where the matcher left at; pos reaches text.size() so the end is tried too.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t at = pos;
        if (cml_match_symbol_latex(text, at).empty())
            ++pos;
        else
            pos = at;
    }
    // Starts run to text.size() + 1, one past the end, and at is reset before each reader because
    // the readers move it.
    for (std::size_t pos = 0; pos <= text.size() + 1; ++pos) {
        std::size_t at = pos;
        cml_function_key_at(text, at);
        at = pos;
        cml_character_key_at(text, at);
    }
    cml_space_code_by_size(text, "em", 1, 900);
    cml_space_code_by_latex(text, 0, 900);
    cml_char_by_latex(text, 1, 900);
    cml_integral_by_latex(text, 0, 900);
    cml_is_latex_textmode(text);
    if (size >= 3) {
        // Bytes 1 and 2 form a little-endian code: 0x34 then 0x12 give 0x1234.
        cml_symbol_id_by_mtef5(data[0], static_cast<uint16_t>(data[1] | (data[2] << 8)));
        cml_symbol_id_by_mtef3(data[0], data[1]);
        // The modulo keeps the second argument within 0 to 2.
        cml_doublestruck_entity(static_cast<char>(data[0]), data[1] % 3);
    }
    return 0;
}
