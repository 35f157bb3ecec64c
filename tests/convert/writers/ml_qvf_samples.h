// QVF text for the writer tests: a creator line, settings with known style slots and sizes, and a content text.
// Slot faces: 2 and 3 italic, 5 bold, the others none; sizes 12 pt, 50 % and 35 %; colour 1 red.
#pragma once

#include <string>

inline std::string ml_sample_creator() { return "Quorvelix Pro Win v7.74"; }

inline std::string ml_sample_settings(bool compact = false) {
    const std::string style = compact ? "\\st" : "\\STYLE";
    const std::string size = compact ? "\\sz" : "\\SIZE";
    const int faces[] = {0, 0, 2, 2, 0, 1, 0, 0, 0, 0, 0};
    std::string text;
    for (int id = 0; id < 11; ++id) text += style + "(" + std::to_string(id) + ",, " + std::to_string(faces[id]) + ")";
    text += size + "(0,2,12)" + size + "(1,1,50)" + size + "(2,1,35)";
    text += "\\COLOR(0,Normal Text,0,0,0,1.0)\\COLOR(1,Red,1,0,0,1.0)";
    return text;
}

inline std::string ml_sample_qvf(const std::string& content, const std::string& creator = ml_sample_creator(),
                                 const std::string& settings = ml_sample_settings()) {
    return "\\INFORMATION{\\CREATOR(" + creator + ")\\TITLE()}\\SETTING{" + settings + "}\\CONTENT{" + content + "}";
}
