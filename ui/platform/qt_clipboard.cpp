#include "ui/platform/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qv::ui {

namespace {

QString mime_name(std::string_view mime) { return QString::fromUtf8(mime.data(), static_cast<qsizetype>(mime.size())); }

bool is_text(std::string_view mime) { return mime == qv::app::k_mime_text; }

}  // namespace

void qt_clipboard::set(const qv::app::clipboard_formats& formats) {
    QClipboard* board = QGuiApplication::clipboard();
    if (formats.empty()) {
        board->clear();
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [mime, bytes] : formats) {
        const QByteArray content(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (is_text(mime)) {
            data->setText(QString::fromUtf8(content));
        } else {
            data->setData(mime_name(mime), content);
        }
    }
    board->setMimeData(data);
}

bool qt_clipboard::has(std::string_view mime) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return false;
    return is_text(mime) ? data->hasText() : data->hasFormat(mime_name(mime));
}

std::optional<std::string> qt_clipboard::get(std::string_view mime) const {
    if (!has(mime)) return std::nullopt;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QByteArray bytes = is_text(mime) ? data->text().toUtf8() : data->data(mime_name(mime));
    return bytes.toStdString();
}

}  // namespace qv::ui
