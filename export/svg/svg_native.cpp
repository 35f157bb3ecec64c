#include "export/svg/svg_native.h"

#include "convert/xml/ml_xml.h"

bool svg_read_native_data(const std::string& xml, std::string& out) {
    out.clear();
    CMlXMLDocument document;
    if (!document.CreateByXML(xml)) return false;
    CMlXMLElement root = document.GetRootElement();
    if (root.IsNull()) return false;
    const CMlXMLNodeList children = root.GetChildNodes();
    for (std::size_t i = 0; i < children.GetLength(); ++i) {
        const CMlXMLNode child = children.Item(i);
        if (child.GetNodeType() != CMlXMLNode::kComment) continue;
        const std::string value = child.GetNodeValue();
        if (value.starts_with(k_svg_native_prefix)) {
            out = value.substr(k_svg_native_prefix.size());
            return true;
        }
    }
    return false;
}
