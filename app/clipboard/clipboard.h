// The clipboard as the document and the editing commands see it: a set of formats, each a MIME
// type with its bytes, replaced as a whole by a copy and read by paste. The GUI installs one over
// the desktop's clipboard; programs without a window and the tests keep the one in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

// Our own QVF text (the native format).
inline constexpr std::string_view k_mime_qvf = "application/x-quorvelix-qvf";
// Pictures that carry the equation's native data.
inline constexpr std::string_view k_mime_png = "image/png";
inline constexpr std::string_view k_mime_svg = "image/svg+xml";
inline constexpr std::string_view k_mime_mathml = "application/mathml+xml";
// Text in the notation the options choose.
inline constexpr std::string_view k_mime_text = "text/plain";

using clipboard_formats = std::map<std::string, std::string, std::less<>>;

class clipboard {
public:
    virtual ~clipboard() = default;
    // Replaces everything on the clipboard with `formats` (an empty set clears it).
    virtual void set(const clipboard_formats& formats) = 0;
    virtual bool has(std::string_view mime) const = 0;
    // The bytes of one format; nullopt when it is not offered.
    virtual std::optional<std::string> get(std::string_view mime) const = 0;
};

class memory_clipboard final : public clipboard {
public:
    void set(const clipboard_formats& formats) override { m_formats = formats; }
    bool has(std::string_view mime) const override { return m_formats.find(mime) != m_formats.end(); }
    std::optional<std::string> get(std::string_view mime) const override;
    const clipboard_formats& formats() const { return m_formats; }

private:
    clipboard_formats m_formats;
};

// The clipboard in use: a process-wide one in memory until the GUI installs its own.
clipboard& active_clipboard();
// Installs `board` (not owned; null puts the one in memory back).
void set_active_clipboard(clipboard* board);

// Installs a clipboard for the lifetime of the object and puts the previous one back.
class scoped_clipboard {
public:
    explicit scoped_clipboard(clipboard& board);
    ~scoped_clipboard();
    scoped_clipboard(const scoped_clipboard&) = delete;
    scoped_clipboard& operator=(const scoped_clipboard&) = delete;

private:
    clipboard* m_previous;
};

}  // namespace qv::app
