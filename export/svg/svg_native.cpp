/*
 * Finds the native data an SVG picture carries. The text is parsed, and the first comment among
 * the root element's children whose text begins with k_svg_native_prefix gives the rest of its
 * text. The overload with a search also records where that text starts in the file, or why nothing
 * was found.
 */
#include "export/svg/svg_native.h"

#include <algorithm>

#include "convert/tree/ml_error.h"
#include "convert/xml/ml_xml.h"

bool svg_read_native_data(const std::string& xml, std::string& out) { return svg_read_native_data(xml, out, nullptr); }

bool svg_read_native_data(const std::string& xml, std::string& out, native_search* search) {
    // Cleared first, so `out` is empty on every failure.
    out.clear();
    CMlXMLDocument document;
    CMlXMLElement root;
    if (document.CreateByXML(xml)) root = document.GetRootElement();
    if (root.IsNull()) {
        if (search != nullptr) search->missing = "it does not read as XML: " + cml_failure_reason();
        return false;
    }
    const CMlXMLNodeList children = root.GetChildNodes();
    for (std::size_t i = 0; i < children.GetLength(); ++i) {
        const CMlXMLNode child = children.Item(i);
        if (child.GetNodeType() != CMlXMLNode::kComment) continue;
        const std::string value = child.GetNodeValue();
        if (value.starts_with(k_svg_native_prefix)) {
            out = value.substr(k_svg_native_prefix.size());
            if (search != nullptr) {
                // The parser gives no places: the comment is found again in the text by its opening characters
                // (a comment's text stands in the file as it reads, but for its line ends).
                constexpr std::size_t k_compared = 64;
                // Searches for "<!--" followed by at most 64 characters of the comment. The place
                // given is at + 4 + the prefix's length, the first character after "<!--QVFDATA".
                // If the opening is not found, no place is added, but the data is still returned.
                const std::string opening = "<!--" + value.substr(0, std::min(value.size(), k_compared));
                const std::size_t at = xml.find(opening);
                if (at != std::string::npos) search->place.add_run(0, at + 4 + k_svg_native_prefix.size());
            }
            return true;
        }
    }
    if (search != nullptr) {
        search->missing =
            "it holds no equation data: no comment \"" + std::string(k_svg_native_prefix) + "\" under its root element";
    }
    return false;
}
