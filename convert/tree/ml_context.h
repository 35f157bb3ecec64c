// What the nodes of one conversion read besides their own fields: the converter settings (which gain a colour
// when QVF text marks something in red), the highest symbol id that QVF text of the target version holds, and
// the marking colour. A reader installs them with a scope for the length of its output.
#pragma once

#include "convert/tree/ml_base.h"

class CMlPreference;

constexpr int kCmlMarkingColor = 0xFF0000;

struct CMlConversionContext {
    CMlPreference* preference = nullptr;  // null when the output only reads the settings
    int highest_symbol_id = -1;           // -1: every symbol id is written
    int marking_color = kCmlMarkingColor;
};

// Installs the values, and the settings as the source of LaTeX size commands, for its lifetime; the values it
// replaced come back when it ends.
class CMlConversionScope {
public:
    CMlConversionScope(CMlPreference& preference, int highest_symbol_id, int marking_color = kCmlMarkingColor);
    // For an output that only reads the settings: nothing is added to them.
    CMlConversionScope(const CMlPreference& preference, int highest_symbol_id);
    ~CMlConversionScope();
    CMlConversionScope(const CMlConversionScope&) = delete;
    CMlConversionScope& operator=(const CMlConversionScope&) = delete;

private:
    CMlConversionContext context_;
    const CMlConversionContext* previous_;
    CMlLatexSizeScope size_source_;
};

// The values of the running conversion; null outside one.
const CMlConversionContext* cml_conversion_context();
