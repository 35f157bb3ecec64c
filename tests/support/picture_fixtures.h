#pragma once
// Pictures that carry native data, made for tests by other means than the program's own writers:
// PNG through libpng, JPEG through libjpeg, PDF through cairo, GIF, BMP, EPS, SVG and metafiles
// from their published layouts. Each takes the carried text (the wrapped or bare characters, or the
// packed block for metafiles) and gives the file's bytes.

#include <string>
#include <string_view>

namespace qv::test {

// A small RGB picture with a "tEXt" chunk of this keyword and text after the image data.
std::string png_with_text(std::string_view keyword, std::string_view text);
// A small PNG without text.
std::string plain_png();
// A small grey JPEG with a comment segment holding `comment` exactly (at most 65533 bytes).
std::string jpeg_with_comment(std::string_view comment);
// A 1 x 1 GIF, and the same with an application extension placed before its last two bytes:
// 00 21 FF 0B, the 11-byte identifier, one size byte FF, then the data.
std::string plain_gif();
std::string gif_with_application_data(std::string_view identifier, std::string_view data);
// A 1 x 1 BMP followed by `trailer`.
std::string bmp_with_trailer(std::string_view trailer);
// An EPS whose header comments hold the bare characters in comment lines of 100 ("%%QVFDataBegin",
// "%% ..." lines, "%%QVFDataEnd"), every line ended by `line_end`.
std::string eps_with_block(std::string_view characters, std::string_view line_end = "\r");
// The comment-line form alone, from the begin line to the last character of the end line.
std::string comment_lines(std::string_view characters, std::string_view line_end = "\r");
// A DOS binary EPS: the 32-byte header, a preview of `preview_bytes` bytes and the PostScript.
std::string dos_eps(std::string_view postscript, std::size_t preview_bytes);
// A one-page PDF drawn by cairo, with `appended` after its end.
std::string pdf_with_appended(std::string_view appended);
// An SVG document with the comment "QVFDATA" + text directly under its root element; with
// `nested`, inside a group instead.
std::string svg_with_comment(std::string_view text, bool nested = false);
// The comment of a metafile carrying a packed block: "Quorvelix", its length, the block.
std::string metafile_native_comment_data(std::string_view block);
// An enhanced metafile with one GDI comment record per comment (after the header) and an EOF record.
std::string emf_with_comments(std::initializer_list<std::string_view> comments);
// A Windows metafile (with the placeable header when asked) with one comment escape per comment.
std::string wmf_with_comments(std::initializer_list<std::string_view> comments, bool placeable = true);
// A Windows metafile carrying an enhanced metafile in comment escapes of at most `piece` bytes.
std::string wmf_carrying_emf(std::string_view emf, std::size_t piece);

}  // namespace qv::test
