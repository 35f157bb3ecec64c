/*
 * Puts a node into each of the six notations for table tests. ml_notations_in_row builds an
 * equation root with the fixed attribute and a box row, and moves the node in. It then calls
 * ml_notations on the pointer the row hands back. ml_mathml_of writes the node under a "p" element
 * and strips that wrapper off again.
 */
#include "convert/support/ml_notations.h"

#include "convert/tree/boxes/ml_box.h"
#include "convert/tree/top/ml_top_equation.h"

#include <gtest/gtest.h>

std::ostream& operator<<(std::ostream& out, const MlNotations& n) {
    // Each field is printed on its own labelled line with gtest's string printer, so a failed
    // comparison of two MlNotations shows which notation differs.
    return out << "\n  qvf:         " << ::testing::PrintToString(n.qvf)
               << "\n  latex:       " << ::testing::PrintToString(n.latex)
               << "\n  mathml:      " << ::testing::PrintToString(n.mathml)
               << "\n  asciimath:   " << ::testing::PrintToString(n.asciimath)
               << "\n  mathematica: " << ::testing::PrintToString(n.mathematica)
               << "\n  speech:      " << ::testing::PrintToString(n.speech) << "\n";
}

std::string ml_mathml_of(CMlBase& node, const mathml_export_options_t& settings, bool content) {
    CMlMathMLDocument document;
    // The two separate markers tell a document that could not be made apart from a node that
    // failed to write.
    if (!document.CreateByRoot("p")) return "NO DOCUMENT";
    if (!node.GenerateMathML(document, document.GetRootElement(), content, true, settings)) return "FAILED";
    std::string xml = document.GetXML(false);
    // "<p/>" means the node wrote nothing, which is returned as an empty string.
    if (xml == "<p/>") return {};
    const std::string open = "<p>";
    const std::string close = "</p>";
    // Only the leading "<p>" is checked; the last four characters are cut on length alone, so
    // "<p><mi>x</mi></p>" gives "<mi>x</mi>".
    if (xml.rfind(open, 0) == 0 && xml.size() >= open.size() + close.size())
        xml = xml.substr(open.size(), xml.size() - open.size() - close.size());
    return xml;
}

CMlAttribute ml_root_attribute() {
    CMlAttribute root;
    root.present = true;
    root.size = 12;
    root.face = CMlAttribute::kFacePlain;
    return root;
}

MlNotations ml_notations(CMlBase& node, const MlNotationSettings& settings) {
    MlNotations n;
    n.qvf = node.GenerateQvf(settings.qvf);
    n.latex = node.GenerateLatex(settings.latex);
    n.mathml = ml_mathml_of(node, settings.mathml);
    n.asciimath = node.GenerateAsciiMath(settings.asciimath);
    n.mathematica = node.GenerateMathematica(settings.asciimath);
    int speech_class = 0;
    // A character speaks through its word class, which is filled in here and then discarded.
    n.speech = node.kind == CML_KIND_CHARACTER ? node.GenerateMathSpeechChar(settings.speech, speech_class)
                                               : node.GenerateMathSpeech(settings.speech);
    return n;
}

MlNotations ml_notations_in_row(std::unique_ptr<CMlBase> node, const MlNotationSettings& settings,
                                std::unique_ptr<CMlBase>* tree) {
    auto root = std::make_unique<CMlTopEquation>();
    root->attribute = ml_root_attribute();
    CMlBox* row = root->AddChild(std::make_unique<CMlBox>());
    // The row now owns the node, so the returned pointer is the only way left to reach it.
    CMlBase* added = row->AddChild(std::move(node));
    MlNotations n = ml_notations(*added, settings);
    // Without tree, the whole equation is destroyed on return, after the notations were taken
    // while the node still had its parents.
    if (tree) *tree = std::move(root);
    return n;
}
