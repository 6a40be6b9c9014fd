// Every ending a render run words for the user is one the page shows as it is:
// each, with its figure or node id filled in, matches a pattern of the page's
// list of a ComfyUI run's own endings, so that an ending added here and not
// there fails this suite instead of reaching the user as a generic sentence.

#include "comfy_render/run_endings.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "infra/regex.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

std::vector<regex::Regex> page_list() {
    const auto patterns =
        nlohmann::json::parse(tolvane::testing::read_file(TOLVANE_COMFY_RUN_ENDS), nullptr, false);
    std::vector<regex::Regex> list;
    if (!patterns.is_array()) return list;
    for (const auto& pattern : patterns) {
        list.push_back(regex::Regex::compile_constant(pattern.get<std::string>()));
    }
    return list;
}

TEST(RunEndings, EachIsOnThePagesList) {
    const std::vector<regex::Regex> list = page_list();
    ASSERT_FALSE(list.empty()) << TOLVANE_COMFY_RUN_ENDS;
    for (const RunEnding ending : ALL_RUN_ENDINGS) {
        // A figure or a node id, as the run fills it in.
        const std::string sentence = fmt::format(fmt::runtime(run_ending_words(ending)), "9");
        const bool listed = std::ranges::any_of(
            list, [&sentence](const regex::Regex& pattern) { return pattern.is_match(sentence); });
        EXPECT_TRUE(listed) << "not on the page's list: " << sentence;
    }
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
