// The pages of the Equation Preferences sheet as data: a page is a QWidget class made with its
// parent that shows settings with `void load(const qv::app::style_sheet_settings&)` and puts its
// part back with `void collect(qv::app::style_sheet_settings&) const`. The sheet and the spacing
// host hold their pages as tables of these entries.
#pragma once

#include <QWidget>

#include "app/prefs/style_sheet_settings.h"

namespace qv::ui {

struct sheet_page_kind {
    const char* name;
    QWidget* (*make)(QWidget* parent);
    void (*load)(QWidget& page, const qv::app::style_sheet_settings& settings);
    void (*collect)(const QWidget& page, qv::app::style_sheet_settings& settings);
};

template <class Page>
constexpr sheet_page_kind sheet_page(const char* name) {
    return {
        name, [](QWidget* parent) -> QWidget* { return new Page(parent); },
        [](QWidget& page, const qv::app::style_sheet_settings& settings) { static_cast<Page&>(page).load(settings); },
        [](const QWidget& page, qv::app::style_sheet_settings& settings) {
            static_cast<const Page&>(page).collect(settings);
        }};
}

// A page of a table made: the page's window.
struct made_sheet_page {
    const sheet_page_kind* kind = nullptr;
    QWidget* widget = nullptr;

    void load(const qv::app::style_sheet_settings& settings) const { kind->load(*widget, settings); }
    void collect(qv::app::style_sheet_settings& settings) const { kind->collect(*widget, settings); }
};
made_sheet_page make_sheet_page(const sheet_page_kind& kind, QWidget* parent);

}  // namespace qv::ui
