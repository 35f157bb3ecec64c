#pragma once
// Helpers for tests of the equation model: a private style-set folder, so that making an equation
// never touches the user's own folders, and a node type that counts its deletions.

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"

namespace model_test {

// Points the program's style-set folder at a fresh temporary folder for the test's lifetime and
// restores every program value afterwards.
class scoped_styleset_folder {
public:
    scoped_styleset_folder() : saved_(ceqn_program()) {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("qv_model_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        ceqn_program().styleset_user_folder = folder_.string();
    }
    ~scoped_styleset_folder() {
        ceqn_program() = saved_;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    scoped_styleset_folder(const scoped_styleset_folder&) = delete;
    scoped_styleset_folder& operator=(const scoped_styleset_folder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    ceqn_program_values saved_;
    std::filesystem::path folder_;
};

// A node that records how many nodes of its type were deleted.
class counted_node : public ceq {
public:
    counted_node(std::int32_t kind_, std::int32_t subkind_ = 0, std::int32_t code_ = 0) : ceq(kind_, subkind_, code_) {}
    ~counted_node() override { ++deleted; }
    static inline int deleted = 0;
};

}  // namespace model_test
