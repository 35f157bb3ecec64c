// The palettes in the docking bars of the main frame: the template bar, the symbol bar and the
// user-item bar, each scaling its palette, and the tabbed bar holding a template and a symbol
// palette behind two tabs. palette_bars makes them, puts them into the frame's docks, sets their
// scale and answers what the palettes ask of the frame.
#pragma once

#include <QTabBar>
#include <QWidget>
#include <memory>

#include "platform/settings/settings.h"
#include "ui/palettes/palette_road.h"
#include "ui/palettes/tool_float.h"
#include "ui/palettes/tool_palette.h"
#include "ui/palettes/user_item_palette.h"

namespace qv::ui {

class CMainFrame;

// A bar's contents: a palette placed inside with the margins of a docked or floating bar, sized
// from a floating size at scale 100 that follows the scale.
class COccupiedBar : public QWidget {
    Q_OBJECT
public:
    COccupiedBar(QSize floating, QWidget* parent = nullptr);
    void SetScale(int percent);
    int Scale() const { return m_scale; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The window the bar places.
    virtual QWidget* Contents() const = 0;
    virtual void ScaleContents(int percent) = 0;
    // Whether the bar stands in a dock (not floating).
    bool Docked() const;
    // The rows the contents take when they are `contents_width` wide: a palette's buttons wrap onto
    // further rows where the bar is narrower than they are.
    virtual int RowsFor(int contents_width) const {
        (void)contents_width;
        return 1;
    }

private:
    // The height of one row at the scale.
    int RowHeight() const;
    int ContentsWidth(int bar_width) const;

    QSize m_floating;
    int m_scale = 100;
    int m_rows = 1;
};

class CTemplateItemDialogBar final : public COccupiedBar {
    Q_OBJECT
public:
    explicit CTemplateItemDialogBar(QWidget* parent = nullptr);
    CTemplatePalette* Palette() const { return m_palette; }

protected:
    QWidget* Contents() const override { return m_palette; }
    void ScaleContents(int percent) override { m_palette->SetScale(percent); }
    int RowsFor(int contents_width) const override { return m_palette->RowsFor(contents_width); }
    void resizeEvent(QResizeEvent* event) override;

private:
    CTemplatePalette* m_palette;
};

class CSymbolItemDialogBar final : public COccupiedBar {
    Q_OBJECT
public:
    explicit CSymbolItemDialogBar(QWidget* parent = nullptr);
    CSymbolPalette* Palette() const { return m_palette; }

protected:
    QWidget* Contents() const override { return m_palette; }
    void ScaleContents(int percent) override { m_palette->SetScale(percent); }
    int RowsFor(int contents_width) const override { return m_palette->RowsFor(contents_width); }
    void resizeEvent(QResizeEvent* event) override;

private:
    CSymbolPalette* m_palette;
};

class CUserItemDialogBar final : public COccupiedBar {
    Q_OBJECT
public:
    explicit CUserItemDialogBar(QWidget* parent = nullptr);
    CUserItemPalette* Palette() const { return m_palette; }
    // The view passes the wheel on: the strip scrolls when the point lies on the bar.
    bool OnWheel(int notches, QPoint global);

protected:
    QWidget* Contents() const override { return m_palette; }
    void ScaleContents(int percent) override { m_palette->SetScale(percent); }
    void wheelEvent(QWheelEvent* event) override;

private:
    CUserItemPalette* m_palette;
};

// The template and symbol palettes behind the tabs "Template" and "Symbol".
class CTabDialogBar final : public QWidget {
    Q_OBJECT
public:
    explicit CTabDialogBar(QWidget* parent = nullptr);
    QTabBar* Tabs() const { return m_tabs; }
    CTemplatePalette* TemplatePalette() const { return m_template; }
    CSymbolPalette* SymbolPalette() const { return m_symbol; }
    void SetScale(int percent);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPage(int index);
    QTabBar* m_tabs;
    CTemplatePalette* m_template;
    CSymbolPalette* m_symbol;
    int m_scale = 100;
};

class palette_bars final : public palette_frame {
public:
    // Fills the frame's template, symbol, user-item and tab bars, loads the user items and sets the
    // scale stored as "PaletteIconList".
    palette_bars(CMainFrame& frame, qv::platform::profile_store& store);
    // Writes the user items (the old file stays whole when that fails, and the user is told).
    ~palette_bars() override;
    palette_bars(const palette_bars&) = delete;
    palette_bars& operator=(const palette_bars&) = delete;

    void close_palette_popups(unsigned bits) override;
    CUserItemPalette* user_items() override { return m_user->Palette(); }
    void open_detached_palette(int kind, int button, QPoint global) override;

    // The scale of the palette bars (100, 150 or 200), stored as "PaletteIconList".
    void SetScale(int percent);
    int Scale() const { return m_scale; }
    CTemplateItemDialogBar* TemplateBar() const { return m_template; }
    CSymbolItemDialogBar* SymbolBar() const { return m_symbol; }
    CUserItemDialogBar* UserItemBar() const { return m_user; }
    CTabDialogBar* TabBar() const { return m_tab; }
    // The torn-off grids of the palette buttons.
    detached_palettes& Detached() { return m_detached; }

private:
    void ApplyScale(int percent);

    qv::platform::profile_store& m_store;
    CTemplateItemDialogBar* m_template;
    CSymbolItemDialogBar* m_symbol;
    CUserItemDialogBar* m_user;
    CTabDialogBar* m_tab;
    detached_palettes m_detached;
    int m_scale = 100;
};

}  // namespace qv::ui
