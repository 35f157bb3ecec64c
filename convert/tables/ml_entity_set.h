// The MathML 3 / HTML character-entity declarations bundled with the program (resources/MATHML.DTD, compiled in).
// It is the only source from which the XML layer resolves named entities, and the text written out as
// "MATHML.DTD" into the user-data folder.
#pragma once

#include <string_view>

std::string_view cml_mathml_entity_set();
