#include "convert/tree/ml_context.h"

#include "convert/tree/top/ml_preference.h"

namespace {

const CMlConversionContext* g_context = nullptr;

}  // namespace

CMlConversionScope::CMlConversionScope(CMlPreference& preference, int highest_symbol_id, int marking_color)
    : context_{&preference, highest_symbol_id, marking_color},
      previous_(g_context),
      previous_size_source_(cml_get_latex_size_source()) {
    g_context = &context_;
    cml_set_latex_size_source(&preference);
}

CMlConversionScope::~CMlConversionScope() {
    g_context = previous_;
    cml_set_latex_size_source(previous_size_source_);
}

const CMlConversionContext* cml_conversion_context() { return g_context; }
