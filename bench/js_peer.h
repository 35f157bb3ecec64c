// A benchmark against a JavaScript peer (tests/js), both sides measured alike: the same wall clock, one warm-up
// round over the inputs, then whole rounds until the seconds given have passed, on the inputs both sides convert.
// The peer's script says which inputs it refused ("refused_at" line, input indices); our side is then timed on
// the rest, so that the ratio compares the same work. A peer that refuses most inputs, or that cannot run, is said
// so and gives no ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/json_text.h"

struct qv_js_peer_run {
    bool ran = false;
    int inputs = 0;
    std::vector<std::size_t> refused;  // input indices, ascending
    double rate = 0;                   // formulas per second on the inputs it converted
    int converted() const { return inputs - static_cast<int>(refused.size()); }
};

// Where the peers' packages are; the benchmarks' build installs them (bench/CMakeLists.txt).
inline std::filesystem::path qv_js_folder() { return std::filesystem::path(QV_SOURCE_DIR) / "tests" / "js"; }

// Runs tests/js/SCRIPT on a JSON array of inputs for `seconds`; ran is false when node or the package is missing.
inline qv_js_peer_run qv_run_js_peer(const std::string& script, const std::string& package, const std::string& json,
                                     int seconds) {
    namespace fs = std::filesystem;
    qv_js_peer_run run;
    if (!fs::exists(qv_js_folder() / "node_modules" / package)) return run;
    const fs::path input = fs::temp_directory_path() / ("qv_peer_" + std::to_string(::getpid()) + ".json");
    std::ofstream(input, std::ios::binary) << json;
    const std::string command = "node '" + (qv_js_folder() / script).string() + "' '" + input.string() + "' " +
                                std::to_string(seconds) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        ::pclose(pipe);
    }
    fs::remove(input);
    std::istringstream lines(output);
    std::string word;
    int refused = 0;
    if (!(lines >> word) || word != "formulas" || !(lines >> run.inputs >> word >> refused >> word >> run.rate))
        return qv_js_peer_run{};
    if (lines >> word && word == "refused_at") {
        for (std::size_t at = 0; static_cast<int>(run.refused.size()) < refused && lines >> at;)
            run.refused.push_back(at);
    }
    run.ran = static_cast<int>(run.refused.size()) == refused;
    return run;
}

// The inputs of `ours` (indices, ascending) the peer converted as well.
inline std::vector<std::size_t> qv_both_converted(const std::vector<std::size_t>& ours, const qv_js_peer_run& peer) {
    std::vector<std::size_t> kept;
    std::size_t r = 0;
    for (std::size_t i : ours) {
        while (r < peer.refused.size() && peer.refused[r] < i) ++r;
        if (r < peer.refused.size() && peer.refused[r] == i) continue;
        if (static_cast<int>(i) < peer.inputs) kept.push_back(i);
    }
    return kept;
}

// The indices 0..count-1: every input, for a side that converted them all.
inline std::vector<std::size_t> qv_all_inputs(std::size_t count) {
    std::vector<std::size_t> all(count);
    for (std::size_t i = 0; i < count; ++i) all[i] = i;
    return all;
}

// Our formulas per second on `inputs`, measured as the peer scripts measure theirs; -1 when `convert` fails.
template <class Convert>
double qv_rate_as_peer(const std::vector<std::size_t>& inputs, double seconds, Convert convert) {
    if (inputs.empty()) return -1;
    for (std::size_t i : inputs) {
        if (!convert(i)) return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    std::size_t done = 0;
    while (elapsed < seconds) {
        for (std::size_t i : inputs) convert(i);
        done += inputs.size();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return static_cast<double>(done) / elapsed;
}

// The counters of a comparison: both sides' counts and rates, and the ratio over the inputs both converted
// ("ratio_<name>"); `ours` are the indices of the inputs our side converted. Fails the benchmark when the peer
// refused most inputs; says so when it did not run.
template <class Convert>
void qv_compare_with_peer(benchmark::State& state, const std::string& name, const char* peer_name,
                          const std::vector<std::size_t>& ours, const qv_js_peer_run& peer, Convert convert) {
    state.counters["ours_converted_" + name] = static_cast<double>(ours.size());
    if (!peer.ran) {
        state.SetLabel(std::string("ran without its peer: ") + peer_name +
                       " did not run (node and tests/js/node_modules; the benchmarks' build installs them)");
        return;
    }
    state.counters["peer_converted_" + name] = peer.converted();
    state.counters["peer_inputs_" + name] = peer.inputs;
    if (peer.converted() * 2 < peer.inputs) {
        const std::string why = std::string(peer_name) + " refused " + std::to_string(peer.refused.size()) + " of " +
                                std::to_string(peer.inputs) + " inputs (" + name +
                                "): a rate over refusals measures "
                                "the refusing";
        state.SkipWithError(why.c_str());
        return;
    }
    const std::vector<std::size_t> both = qv_both_converted(ours, peer);
    // Measured once for the program, however often the benchmark is run to find its iteration count.
    static std::map<std::string, double> measured;
    const auto known = measured.find(name);
    const double our_rate =
        known != measured.end() ? known->second : measured[name] = qv_rate_as_peer(both, 2.0, convert);
    if (our_rate < 0) {
        state.SkipWithError(("an input did not convert (" + name + ")").c_str());
        return;
    }
    state.counters["both_converted_" + name] = static_cast<double>(both.size());
    state.counters["ours_per_s_" + name] = our_rate;
    state.counters["peer_per_s_" + name] = peer.rate;
    state.counters["ratio_" + name] = peer.rate > 0 ? our_rate / peer.rate : 0;
}
