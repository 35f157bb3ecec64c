// What an editor session asks of the page-layout host: control given back while it waits, alerts,
// the front document's name, the placed item's linked file, the settings the session reads, and the
// storing and placing of the returned EPS. The host (or a test host) implements it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::plugin {

// A page item of a layout document: its database and its id; invalid without a database.
struct page_item_ref {
    std::uintptr_t database = 0;
    std::uint32_t uid = 0;
    bool valid() const { return database != 0 && uid != 0; }
    bool operator==(const page_item_ref&) const = default;
};

class session_host {
public:
    virtual ~session_host() = default;
    // Gives control back to the host for about `ms` milliseconds.
    virtual void YieldToEventLoop(int ms) = 0;
    // Shows the information alert of a string key.
    virtual void ShowAlert(std::string_view key) = 0;
    // The front layout document's name.
    virtual std::string FrontDocumentName() = 0;
    // The bytes of the file linked to a page item (for mode 8 the placed image's link, else the
    // equation graphic's); false when it cannot be read.
    virtual bool ReadLinkedFile(const page_item_ref& target, int mode, std::string& bytes) = 0;
    // The packed native block text of an equation EPS; false when it has none.
    virtual bool ExtractNativeData(const std::string& eps, std::string& block) = 0;
    // Stores the returned EPS and places it for the session's mode and target; false on failure.
    virtual bool SaveAndPlaceEquation(const std::string& eps, int mode, const page_item_ref& target) = 0;
    // The editor program the preferences name; empty when none is set.
    virtual std::string EditorPath() = 0;
    // The style-set request of a mode-5 session: the name and the force setting.
    virtual std::string StyleSetName() = 0;
    virtual bool ForceStyleSet() = 0;
    // The conversion target index of the conversion preferences (0 to 5).
    virtual int ConversionTargetIndex() = 0;
    // A restyling or conversion request went out for the target; the last equation of a style-set
    // batch shows the batch's summary.
    virtual void RequestSent(const page_item_ref& target) = 0;
    // The user closed the editor's window without a result.
    virtual void ClosedWithoutResult() = 0;
};

}  // namespace qv::plugin
