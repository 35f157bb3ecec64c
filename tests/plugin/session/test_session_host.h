#pragma once
// A layout host for the session tests: the front document's name, linked files by page item, the
// settings a session reads, the alerts it shows and the EPS files it stores, kept in memory. The
// sessions may run on threads of their own: every member is guarded.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/native/native_block.h"
#include "plugin/eps/equation_eps.h"
#include "plugin/session/session_host.h"

namespace qv::test {

// The packed block characters of an EPS, as the plug-in reads a placed equation's file.
inline bool native_block_of_eps(const std::string& eps, std::string& block) {
    return qv::plugin::extract_native_data(eps, block);
}

class test_session_host : public qv::plugin::session_host {
public:
    void YieldToEventLoop(int ms) override {
        ++yields;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void ShowAlert(std::string_view key) override {
        std::lock_guard lock(mutex);
        alerts.emplace_back(key);
    }
    std::string FrontDocumentName() override {
        std::lock_guard lock(mutex);
        return document_name;
    }
    bool ReadLinkedFile(const qv::plugin::page_item_ref& target, int, std::string& bytes) override {
        ++link_reads;
        std::lock_guard lock(mutex);
        const auto it = links.find(target.uid);
        if (it == links.end()) return false;
        bytes = it->second;
        return true;
    }
    bool ExtractNativeData(const std::string& eps, std::string& block) override {
        return native_block_of_eps(eps, block);
    }
    bool SaveAndPlaceEquation(const std::string& eps, int, const qv::plugin::page_item_ref& target) override {
        std::lock_guard lock(mutex);
        if (refuse_placing) return false;
        placed[target.uid] = eps;
        return true;
    }
    std::string EditorPath() override {
        if (before_launch) before_launch();
        std::lock_guard lock(mutex);
        return editor_path;
    }
    std::string StyleSetName() override {
        std::lock_guard lock(mutex);
        return style_set;
    }
    bool ForceStyleSet() override { return false; }
    int ConversionTargetIndex() override { return 1; }
    void RequestSent(const qv::plugin::page_item_ref& target) override {
        std::lock_guard lock(mutex);
        requests_sent.push_back(target.uid);
    }
    void ClosedWithoutResult() override { ++closed_without_result; }

    std::vector<std::string> Alerts() {
        std::lock_guard lock(mutex);
        return alerts;
    }
    std::string Placed(std::uint32_t uid) {
        std::lock_guard lock(mutex);
        const auto it = placed.find(uid);
        return it == placed.end() ? std::string() : it->second;
    }

    std::mutex mutex;
    std::string document_name = "Book.indd";
    std::string editor_path;
    std::string style_set;
    bool refuse_placing = false;
    std::map<std::uint32_t, std::string> links;
    std::map<std::uint32_t, std::string> placed;
    std::vector<std::string> alerts;
    // The targets of the restyling and conversion requests sent, and the sessions closed without a result.
    std::vector<std::uint32_t> requests_sent;
    std::atomic<int> closed_without_result{0};
    std::atomic<int> yields{0};
    // Linked files read: a session reads its target's just before it sends its request.
    std::atomic<int> link_reads{0};
    // Called as the session starts the editor (the port is taken by then).
    std::function<void()> before_launch;
};

}  // namespace qv::test
