/*
 * Checks that argument_key drops underscores and raises the letter after each, as in "top_k" to
 * "topK", while a leading underscore vanishes without raising anything: "_state" gives "state".
 */
#include "command/argument.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace tolvane::command {
namespace {

TEST(ArgumentKey, IsTheCamelCaseOfTheName) {
    const std::pair<std::string_view, std::string_view> keys[] = {
        {"project_id", "projectId"}, {"asset_version_id", "assetVersionId"},
        {"r2_path", "r2Path"},       {"top_k", "topK"},
        {"_state", "state"},         {"content", "content"},
    };
    for (auto [name, key] : keys) EXPECT_EQ(argument_key(name), key);
}

}  // namespace
}  // namespace tolvane::command
