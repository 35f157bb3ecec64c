# cmake -DIN=<file> -DOUT=<file.cpp> -DFUNCTION=<name> -P QvEmbedText.cmake
# Writes a source file whose function <name>() returns the bytes of IN as a std::string_view.
# The bytes go in as unsigned char (a byte above 0x7F would not fit a char initialiser) with one trailing
# zero, so that an empty file still gives a valid array.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Generated from ${IN}; do not edit.\n#include <string_view>\n\nnamespace {\nconst unsigned char kData[] = {\n${bytes}0x00\n};\n}  // namespace\n\nstd::string_view ${FUNCTION}()\n{\n    return std::string_view(reinterpret_cast<const char*>(kData), sizeof kData - 1);\n}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
