// The documents of the program and the managers that number new ones. The template makes each
// document with its view (the GUI's windows; views without a window for the headless programs)
// and keeps both until the document is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/quorvelix_doc.h"

namespace qv::app {

class CQuorvelixDocTemplate final : public document_template {
public:
    // Makes the view of a new document; null when it has none (a new document then fails).
    using view_factory = std::function<std::unique_ptr<document_view>(CQuorvelixDoc&)>;
    // Without a factory every document gets a headless view.
    explicit CQuorvelixDocTemplate(view_factory make_view = {});
    ~CQuorvelixDocTemplate() override;

    CQuorvelixDoc* OpenDocumentFile(const std::string* path) override;
    // The file read by the reader branch given rather than the one its name selects.
    CQuorvelixDoc* OpenDocumentFile(const std::string& path, open_branch branch);
    // The open documents, oldest first.
    std::vector<CQuorvelixDoc*> Documents() const;
    void CloseDocument(CQuorvelixDoc* doc);
    // A reader of every equation of a file that needs no window for each (the command line): the further
    // equations of a file of several are handed to `take` in order, each closed again once taken, so that
    // thousands of them never live at once. Without one, each stays open.
    using equation_taker = std::function<void(CQuorvelixDoc&)>;
    void TakeFurtherEquations(equation_taker take) { m_take = std::move(take); }
    bool KeepFurtherEquation(CQuorvelixDoc& doc) override;

private:
    struct entry {
        std::unique_ptr<CQuorvelixDoc> doc;
        std::unique_ptr<document_view> view;
    };
    CQuorvelixDoc* Add();
    CQuorvelixDoc* Open(const std::string* path, const open_branch* branch);
    void Remove(CQuorvelixDoc* doc);

    view_factory m_make_view;
    std::vector<entry> m_documents;
    equation_taker m_take;
};

// Numbers the new documents of normal mode ("Equation-1", "Equation-2", ...): from 1 with the
// first of the process, never reused, and taken by nothing else.
extern int g_nNewDocumentCount;

inline constexpr const char* k_no_template_message = "Failed to create empty document.";

class CMyDocManager {
public:
    // Without a template, new documents cannot be made.
    explicit CMyDocManager(CQuorvelixDocTemplate* doc_template) : m_template(doc_template) {}
    virtual ~CMyDocManager() = default;

    // A new document titled with its number; null (after a message, or a beep when it cannot be
    // opened) when there is none.
    CQuorvelixDoc* OnFileNew();

protected:
    virtual int NextNumber() { return ++g_nNewDocumentCount; }

private:
    CQuorvelixDocTemplate* m_template;
};

// Host mode numbers its new documents by the host-link sessions of the main frame.
class CMyDocManagerInDesign final : public CMyDocManager {
public:
    CMyDocManagerInDesign(CQuorvelixDocTemplate* doc_template, int& session_counter)
        : CMyDocManager(doc_template), m_sessions(session_counter) {}

protected:
    int NextNumber() override { return ++m_sessions; }

private:
    int& m_sessions;
};

}  // namespace qv::app
