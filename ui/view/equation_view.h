// The first, plain view of a document: the equation painted by our painter at the window's zoom,
// on white, in a scrolled widget. The picture is painted again only when the document asks; the
// widget hands the painter's pixels to Qt without copying them.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <memory>

#include "app/document/quorvelix_doc.h"
#include "platform/draw/bitmap.h"

namespace qv::ui {

// The painted equation.
class equation_canvas final : public QWidget {
    Q_OBJECT
public:
    explicit equation_canvas(QWidget* parent = nullptr);
    // Paints the equation again (null: shows nothing).
    void render(ceqn* equation, int zoom);
    const qv::platform::bitmap& picture() const { return m_picture; }
    // Whether the last render drew an equation.
    bool has_picture() const { return m_picture.is_valid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qv::platform::bitmap m_picture;
};

class CQuorvelixView final : public QScrollArea {
    Q_OBJECT
public:
    // The document outlives the view's use of it: the frame detaches it before the document goes.
    CQuorvelixView(qv::app::CQuorvelixDoc* doc, int zoom, QWidget* parent = nullptr);

    qv::app::CQuorvelixDoc* GetDocument() const { return m_doc; }
    void DetachDocument();
    int Zoom() const { return m_zoom; }
    // Paints the document's equation again.
    void Repaint();
    equation_canvas* Canvas() const { return m_canvas; }
    QSize sizeHint() const override;

private:
    qv::app::CQuorvelixDoc* m_doc;
    int m_zoom;
    equation_canvas* m_canvas;
};

// What the document asks of its window, passed to the view while it has one. The document's
// template owns this; the view is owned by its frame and may be gone first.
class view_bridge final : public qv::app::document_view {
public:
    void attach(CQuorvelixView* view) { m_view = view; }
    void set_scroll_sizes(int, int) override {}
    void set_scroll_position(int, int) override {}
    void repaint() override;
    bool show_on_window() override;

private:
    QPointer<CQuorvelixView> m_view;
};

}  // namespace qv::ui
