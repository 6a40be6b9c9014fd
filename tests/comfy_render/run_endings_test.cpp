// Every ending a render run words for the user is one the page shows as it is:
// each, with its figure or node id filled in, matches one pattern of the page's
// list of a ComfyUI run's own endings, and each pattern one of them, so that an
// ending added or reworded on one side only fails this suite instead of
// reaching the user as a generic sentence.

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

struct Pattern {
    std::string text;
    regex::Regex regex;
};

std::vector<Pattern> page_list() {
    const auto patterns =
        nlohmann::json::parse(tolvane::testing::read_file(TOLVANE_COMFY_RUN_ENDS), nullptr, false);
    std::vector<Pattern> list;
    if (!patterns.is_array()) return list;
    for (const auto& pattern : patterns) {
        const auto text = pattern.get<std::string>();
        list.push_back({text, regex::Regex::compile_constant(text)});
    }
    return list;
}

// Each ending as the run writes it, with its figure or node id filled in.
std::vector<std::string> native_endings() {
    std::vector<std::string> sentences;
    for (const RunEnding ending : ALL_RUN_ENDINGS) {
        sentences.push_back(fmt::format(fmt::runtime(run_ending_words(ending)), "9"));
    }
    return sentences;
}

// Each ending on the list once, and nothing on the list that no ending is: a
// pattern reworded apart from its sentence fails one side or the other.
TEST(RunEndings, TheRunsEndingsAndThePagesListMatchOneToOne) {
    const std::vector<Pattern> list = page_list();
    ASSERT_FALSE(list.empty()) << TOLVANE_COMFY_RUN_ENDS;
    const std::vector<std::string> sentences = native_endings();
    for (const std::string& sentence : sentences) {
        const auto listed = std::ranges::count_if(
            list, [&sentence](const Pattern& pattern) { return pattern.regex.is_match(sentence); });
        EXPECT_EQ(listed, 1) << "patterns on the page's list matching: " << sentence;
    }
    for (const Pattern& pattern : list) {
        const bool written = std::ranges::any_of(
            sentences,
            [&pattern](const std::string& sentence) { return pattern.regex.is_match(sentence); });
        EXPECT_TRUE(written) << "no ending of the run matches: " << pattern.text;
    }
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
