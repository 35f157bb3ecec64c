#include "app/document/doc_template.h"

#include <algorithm>
#include <new>

#include "app/document/doc_open.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

int g_nNewDocumentCount = 0;

CQuorvelixDocTemplate::CQuorvelixDocTemplate(view_factory make_view) : m_make_view(std::move(make_view)) {
    if (!m_make_view) m_make_view = [](CQuorvelixDoc&) { return std::make_unique<headless_view>(); };
}

CQuorvelixDocTemplate::~CQuorvelixDocTemplate() = default;

CQuorvelixDoc* CQuorvelixDocTemplate::Add() {
    entry e;
    e.doc = std::make_unique<CQuorvelixDoc>();
    e.doc->SetDocTemplate(this);
    e.view = m_make_view(*e.doc);
    e.doc->AttachView(e.view.get());
    m_documents.push_back(std::move(e));
    return m_documents.back().doc.get();
}

void CQuorvelixDocTemplate::Remove(CQuorvelixDoc* doc) {
    std::erase_if(m_documents, [doc](const entry& e) { return e.doc.get() == doc; });
}

CQuorvelixDoc* CQuorvelixDocTemplate::OpenDocumentFile(const std::string* path) {
    if (path == nullptr) return Open(nullptr, nullptr);
    const open_branch branch = branch_for_path(*path);
    return Open(path, &branch);
}

CQuorvelixDoc* CQuorvelixDocTemplate::OpenDocumentFile(const std::string& path, open_branch branch) {
    return Open(&path, &branch);
}

CQuorvelixDoc* CQuorvelixDocTemplate::Open(const std::string* path, const open_branch* branch) {
    CQuorvelixDoc* doc = nullptr;
    bool opened = false;
    // A file too large for the memory left opens no window, like any other refused open.
    try {
        doc = Add();
        opened = path == nullptr ? doc->OnNewDocument() : doc->OnOpenDocument(*path, *branch) != open_result::refused;
    } catch (const std::bad_alloc&) {
        opened = false;
    }
    if (!opened) {
        if (doc != nullptr) Remove(doc);
        return nullptr;
    }
    return doc;
}

std::vector<CQuorvelixDoc*> CQuorvelixDocTemplate::Documents() const {
    std::vector<CQuorvelixDoc*> docs;
    for (const entry& e : m_documents) docs.push_back(e.doc.get());
    return docs;
}

void CQuorvelixDocTemplate::CloseDocument(CQuorvelixDoc* doc) { Remove(doc); }

bool CQuorvelixDocTemplate::KeepFurtherEquation(CQuorvelixDoc& doc) {
    if (!m_take) return true;
    m_take(doc);
    Remove(&doc);
    return false;
}

CQuorvelixDoc* CMyDocManager::OnFileNew() {
    if (m_template == nullptr) {
        qv::platform::message_box(k_no_template_message, std::string());
        return nullptr;
    }
    CQuorvelixDoc* doc = m_template->OpenDocumentFile(nullptr);
    if (doc == nullptr) {
        qv::platform::ui().beep(qv::platform::message_icon::none);
        return nullptr;
    }
    doc->SetTitle(doc->GetTitle() + "-" + std::to_string(NextNumber()));
    return doc;
}

}  // namespace qv::app
