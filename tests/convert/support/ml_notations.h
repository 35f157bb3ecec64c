// A converter-tree node's text in the six notations, for table tests: the node is put into a row under an
// equation root (12 pt, plain face) so that it inherits what a parsed equation gives it.
#pragma once

#include "convert/tree/ml_base.h"
#include "convert/tree/ml_settings.h"

#include <memory>
#include <ostream>
#include <string>

struct MlNotationSettings {
    MlNotationSettings() {
        qvf.platform = 0;
        qvf.version = 774;
    }
    cml_import_settings_t qvf;
    latex_export_options_t latex;
    mathml_export_options_t mathml;
    asciimath_options_t asciimath;
    speech_options_t speech;
};

struct MlNotations {
    std::string qvf;
    std::string latex;
    std::string mathml;  // the serialised elements under the parent, "FAILED" when the node failed
    std::string asciimath;
    std::string mathematica;
    std::string speech;  // as the row speaks the node (a character through its word class)

    bool operator==(const MlNotations&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MlNotations& notations);

// The MathML the node writes under an element "p" (its opening and closing tags removed from the result);
// "FAILED" when the node reports failure.
std::string ml_mathml_of(CMlBase& node, const mathml_export_options_t& settings = {}, bool content = false);

// The attribute of the equation root that ml_notations_in_row puts above the node.
CMlAttribute ml_root_attribute();

// Puts the node alone into a row of a fresh equation and asks it for the six notations. The tree is kept in
// tree (when given) for a look at what the output changed.
MlNotations ml_notations_in_row(std::unique_ptr<CMlBase> node, const MlNotationSettings& settings = {},
                                std::unique_ptr<CMlBase>* tree = nullptr);
// The six notations of a node already in a tree.
MlNotations ml_notations(CMlBase& node, const MlNotationSettings& settings = {});
