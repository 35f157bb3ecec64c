#include "convert/tree/ml_context.h"

#include "convert/tree/top/ml_preference.h"

namespace {

const CMlConversionContext* g_context = nullptr;

}  // namespace

CMlConversionScope::CMlConversionScope(CMlPreference& preference, int highest_symbol_id, int marking_color)
    : context_{&preference, highest_symbol_id, marking_color}, previous_(g_context), size_source_(&preference) {
    g_context = &context_;
}

CMlConversionScope::CMlConversionScope(const CMlPreference& preference, int highest_symbol_id)
    : context_{nullptr, highest_symbol_id, kCmlMarkingColor}, previous_(g_context), size_source_(&preference) {
    g_context = &context_;
}

CMlConversionScope::~CMlConversionScope() { g_context = previous_; }

const CMlConversionContext* cml_conversion_context() { return g_context; }
