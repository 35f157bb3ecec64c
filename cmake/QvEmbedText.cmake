# cmake -DIN=<file> -DOUT=<file.cpp> -DFUNCTION=<name> -P QvEmbedText.cmake
# Writes a source file whose function <name>() returns the bytes of IN as a std::string_view.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Generated from ${IN}; do not edit.\n#include <string_view>\n\nnamespace {\nconst char kData[] = {\n${bytes}\n};\n}  // namespace\n\nstd::string_view ${FUNCTION}()\n{\n    return std::string_view(kData, sizeof kData);\n}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
