#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/system/system.h"

namespace {

TEST(UserDocumentsFolder, FromTheEnvironment) {
    const auto env = [](std::map<std::string, std::string> values) {
        return [values = std::move(values)](const char* name) -> const char* {
            const auto it = values.find(name);
            return it == values.end() ? nullptr : it->second.c_str();
        };
    };
    EXPECT_EQ(qv::platform::user_documents_folder(env({{"XDG_DOCUMENTS_DIR", "/d"}, {"HOME", "/h"}})), "/d");
    EXPECT_EQ(qv::platform::user_documents_folder(env({{"XDG_DOCUMENTS_DIR", "rel"}, {"HOME", "/h"}})), "/h/Documents");
    EXPECT_EQ(qv::platform::user_documents_folder(env({})), "");
}

}  // namespace
