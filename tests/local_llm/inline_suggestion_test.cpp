/*
 * Follows an inline suggestion from its settings to the finished text: the sampling values of a
 * style, the token budget, the template that receives the passage, and the generation itself. The
 * template comes from the project's inline context file when the request names a project, and
 * otherwise from a prompts file in the data directory. The model is a small one with a predictable
 * next word, where "a" leads to "b", "c" and the end token while "z" repeats, so results can be
 * compared exactly. Decisions that do not show in the text, such as the budget and the style with
 * its source, are read from the captured log.
 */
#include "local_llm/inline_suggestion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "chain_model.hpp"
#include "infra/paths.hpp"
#include "local_llm/llm_context.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// n words of "z": n tokens of the chain model.
std::string words(int n) {
    // The words are joined by single spaces with none at the ends, the form word_count relies on.
    std::string text;
    for (int i = 0; i < n; ++i) text += i == 0 ? "z" : " z";
    return text;
}

// Counts the spaces and adds one, so "z z z" has 2 spaces and 3 words. This holds only for single
// spaces and no blank at either end; an empty text needs its own branch or it would count as 1.
int word_count(const std::string& text) {
    if (text.empty()) return 0;
    return static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1;
}

// Only temperature, min_p and repeat_penalty depend on the style. The floats are compared exactly,
// which works as long as both sides come from the same literals, not from arithmetic.
TEST(SuggestionSampling, EachStyleHasItsRowAndSharesTheRest) {
    struct Row {
        WritingStyle style;
        float temperature, min_p, repeat_penalty;
    };
    for (const Row& row : {Row{WritingStyle::Creative, 0.8F, 0.08F, 1.05F},
                           Row{WritingStyle::Formal, 0.4F, 0.12F, 1.1F},
                           Row{WritingStyle::Casual, 0.65F, 0.08F, 1.05F},
                           Row{WritingStyle::Technical, 0.2F, 0.2F, 1.05F},
                           Row{WritingStyle::ImagePrompt, 0.55F, 0.1F, 1.05F}}) {
        const SamplingConfig s = suggestion_sampling(row.style);
        SCOPED_TRACE(static_cast<int>(row.style));
        EXPECT_EQ(s.temperature, row.temperature);
        EXPECT_EQ(s.min_p, row.min_p);
        EXPECT_EQ(s.repeat_penalty, row.repeat_penalty);
        EXPECT_EQ(s.repeat_last_n, 256);
        // In llama.cpp's samplers a top_k of 0 sets no cut-off, and an XTC probability or DRY
        // multiplier of 0 switches that sampler off.
        EXPECT_EQ(s.top_k, 0);
        EXPECT_EQ(s.xtc_probability, 0.0F);
        EXPECT_EQ(s.dry_multiplier, 0.0F);
        EXPECT_EQ(s.dry_penalty_last_n, 2048);
    }
}

// The division drops the remainder: 2055 / 8 is 256 and 8191 / 8 is 1023. 2048 is the point where
// the eighth reaches the floor of 256, and 0 gets the floor as well. The largest 32-bit value
// gives 536870911.
TEST(SuggestionBudget, AnEighthOfNPredictButNeverBelow256) {
    for (const auto& [n_predict, budget] : {std::pair<std::uint32_t, std::int64_t>{0, 256},
                                            {2048, 256},
                                            {2055, 256},
                                            {8191, 1023},
                                            {16384, 2048},
                                            {4294967295U, 536870911}}) {
        EXPECT_EQ(suggestion_max_new_tokens({4096, n_predict, 0, ModelTier::Large}), budget)
            << n_predict;
    }
}

// A passage that itself contains "{context}" goes in unchanged and is not expanded again;
// rescanning the result would never come to an end. An unclosed "{context" is ordinary text, and a
// template without the placeholder drops the passage.
TEST(SuggestionPrompt, PutsThePassageAtEveryPlaceholderVerbatim) {
    struct Case {
        const char* template_text;
        const char* passage;
        const char* prompt;
    };
    for (const Case& c :
         {Case{"<u>{context}</u>", "Hi.", "<u>Hi.</u>"}, Case{"{context}|{context}", "x", "x|x"},
          Case{"no placeholder", "dropped", "no placeholder"},
          Case{"[{context}]", "{context}", "[{context}]"}, Case{"{context", "x", "{context"},
          Case{"{context}", "", ""}}) {
        EXPECT_EQ(suggestion_prompt(c.template_text, c.passage), c.prompt) << c.template_text;
    }
}

class PromptsFile : public ::testing::Test {
protected:
    // The place under the data directory where prompts_file_template looks, so it has to match
    // that function's path.
    fs::path file() const { return m_data / "prompts/local_llm.txt"; }

    tolvane::testing::TempDir m_data;
};

TEST_F(PromptsFile, AMissingBlankOrNonUtf8FileGetsTheDefaultWritten) {
    for (const std::optional<std::string>& before :
         {std::optional<std::string>{}, std::optional<std::string>{" \n\t "},
          std::optional<std::string>{"caf\xE9 {context}"}}) {
        // Removes the folder and not just the file, so the case without a file also shows that the
        // folder is created. It also clears the default written in the previous round.
        fs::remove_all(m_data / "prompts");
        if (before) write_file(file(), *before);
        EXPECT_EQ(prompts_file_template(m_data.path()), DEFAULT_SUGGESTION_TEMPLATE);
        // The default replaces what was on disk, even where the unreadable text held a
        // placeholder, as the third case does.
        EXPECT_EQ(read_file(file()), DEFAULT_SUGGESTION_TEMPLATE);
    }
}

TEST_F(PromptsFile, AFileWithTextIsUsedAsRead) {
    // The leading line break and blanks are there to show that a template is not trimmed.
    write_file(file(), "\n  Mine: {context}\n");
    EXPECT_EQ(prompts_file_template(m_data.path()), "\n  Mine: {context}\n");
}

TEST_F(PromptsFile, AFolderThatCannotBeMadeIsLoggedAndTheDefaultUsed) {
    // A regular file occupies the folder's name, so creating the folder fails. The call still has
    // to return the default, and the file must survive.
    write_file(m_data / "prompts", "a file where the folder goes");
    // Must exist before the call to catch its message; the filter lets through only the llm
    // target, from warnings up.
    tolvane::testing::CapturedLog log("off,llm=warn");
    EXPECT_EQ(prompts_file_template(m_data.path()), DEFAULT_SUGGESTION_TEMPLATE);
    EXPECT_NE(log.text().find("failed to create prompts dir"), std::string::npos) << log.text();
    EXPECT_EQ(read_file(m_data / "prompts"), "a file where the folder goes");
}

struct GenerateCase {
    const char* name;
    // The prompts file without a project, or the project's inline context file.
    const char* template_text;
    // Decides where template_text is stored and whether the request gets a project id.
    bool in_project;
    std::string passage;
    LlmContextConfig config;
    // The suggestion, or the error; a count of words "z" when `z_words` is set.
    std::optional<std::string> text;
    std::optional<int> z_words;
    std::optional<std::string> error;
    // The token budget the generation was given, as its log line names it.
    std::optional<int> max_tokens = std::nullopt;

    friend void PrintTo(const GenerateCase& c, std::ostream* out) { *out << c.name; }
};

class GenerateSuggestion : public ::testing::TestWithParam<GenerateCase> {
protected:
    // The project functions take no directory and depend on the variable below, while the request
    // carries data_dir itself. Both have to name this directory, or the project and the prompts
    // file would lie in different places.
    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_P(GenerateSuggestion, FromTheTemplateWithinTheBudgetAndTheContext) {
    const GenerateCase& c = GetParam();
    SuggestionRequest request{.passage = c.passage, .data_dir = m_data.path()};
    if (c.in_project) {
        auto made = project::create_project("Novel", "u1");
        ASSERT_TRUE(made) << made.error().message;
        // Saving through llm_context puts the template into the new project's own file; no prompts
        // file is written in this branch.
        ASSERT_TRUE(llm_context::save_llm_context(made->id, llm_context::ContextType::Inline,
                                                  c.template_text));
        request.project_id = made->id;
    } else {
        write_file(m_data / "prompts/local_llm.txt", c.template_text);
    }
    const LlmPipeline pipeline = testing::load_chain_pipeline(c.config);
    // Capturing starts after the model is loaded, so the log holds only what the generation
    // writes.
    tolvane::testing::CapturedLog log("off,llm=info");
    auto text = generate_suggestion(pipeline, request, nullptr);
    // Checked ahead of the error branch, which returns early.
    if (c.max_tokens) {
        EXPECT_NE(log.text().find("max_tokens=" + std::to_string(*c.max_tokens)), std::string::npos)
            << log.text();
    }
    if (c.error) {
        ASSERT_FALSE(text) << *text;
        EXPECT_EQ(text.error(), *c.error);
        return;
    }
    ASSERT_TRUE(text) << text.error();
    if (c.text) {
        EXPECT_EQ(*text, *c.text);
    }
    if (c.z_words) {
        EXPECT_EQ(word_count(*text), *c.z_words);
        // word_count only counts spaces, so this makes sure that the words are really "z".
        EXPECT_EQ(text->find_first_not_of("z "), std::string::npos) << *text;
    }
}

// The budget from 2048 is 256 tokens, more than this context holds, so the cases using it rely on
// the end token to finish.
constexpr LlmContextConfig SMALL{64, 2048, 0, ModelTier::Small};

// "{context} b" with the passage "z" becomes "z b", so the model goes on with "c". An n_predict of
// 4096 gives a budget of 512, yet the text stops at 64 words as with 256, so the log is what tells
// the budgets apart. In a context of 40 the start token and "z" leave 38 places, which run out
// before the repetition check looks and long before the budget of 16384 / 8 = 2048.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateSuggestion,
    ::testing::Values(
        GenerateCase{"passage_ends_at_the_end_token", "{context}", false, "z a", SMALL, "b c"},
        GenerateCase{"end_token_first_gives_nothing", "{context}", false, "c", SMALL, ""},
        GenerateCase{"template_alone_without_placeholder", "z a", false, "q q q", SMALL, "b c"},
        GenerateCase{"project_inline_file", "{context} b", true, "z", SMALL, "c"},
        // The endless "z" ends at the repetition check's first look, 64 tokens in.
        GenerateCase{"n_predict_2048_gives_256_tokens",
                     "{context}",
                     false,
                     "z",
                     {1024, 2048, 0, ModelTier::Small},
                     std::nullopt,
                     64,
                     std::nullopt,
                     256},
        GenerateCase{"n_predict_4096_gives_512_tokens",
                     "{context}",
                     false,
                     "z",
                     {1024, 4096, 0, ModelTier::Large},
                     std::nullopt,
                     64,
                     std::nullopt,
                     512},
        GenerateCase{"the_context_ends_it_first",
                     "{context}",
                     false,
                     "z",
                     {40, 16384, 0, ModelTier::Large},
                     std::nullopt,
                     38,
                     std::nullopt,
                     2048},
        GenerateCase{"prompt_fills_the_context", "{context}", false, words(7),
                     LlmContextConfig{8, 2048, 0, ModelTier::Small}, ""},
        // Twice four words and the start token: one over.
        GenerateCase{"passage_twice_one_token_over_the_context", "{context} {context}", false,
                     words(4), LlmContextConfig{8, 2048, 0, ModelTier::Small}, std::nullopt,
                     std::nullopt,
                     "The prompt is 9 tokens long, more than the 8 tokens the model's context "
                     "holds."}),
    [](const auto& test) { return std::string(test.param.name); });

// The one case the table cannot build: a project id that names no project.
TEST(GenerateSuggestionProject, AProjectIdThatIsNoProjectIsRefused) {
    tolvane::testing::TempDir data;
    tolvane::testing::ScopedEnv env{"TOLVANE_DATA_DIR", data.path().string()};
    const LlmPipeline pipeline = testing::load_chain_pipeline(SMALL);
    // The id would lead out of the projects folder if it were used as a path. It is refused with
    // the same kind of message as an id that is simply unknown, and no text is generated.
    auto text = generate_suggestion(
        pipeline, {.passage = "z a", .project_id = "../elsewhere", .data_dir = data.path()},
        nullptr);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "Not found: Project '../elsewhere' not found");
}

struct StyleCase {
    const char* name;
    std::optional<std::string> writing_style;
    // The project's ai_style: none means no project, "" a project without settings.
    std::optional<std::string> ai_style;
    const char* style;
    // Names which input decided the style, not whether that input held a usable value.
    const char* source;

    friend void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }
};

class SuggestionStyle : public ::testing::TestWithParam<StyleCase> {
protected:
    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_P(SuggestionStyle, ComesFromTheArgumentThenTheProjectThenTheDefault) {
    const StyleCase& c = GetParam();
    SuggestionRequest request{
        .passage = "c", .writing_style = c.writing_style, .data_dir = m_data.path()};
    if (c.ai_style) {
        auto made = project::create_project("Novel", "u1");
        ASSERT_TRUE(made) << made.error().message;
        // The empty string skips saving but the project is still put into the request, which makes
        // a project without settings differ from no project at all.
        if (!c.ai_style->empty()) {
            ASSERT_TRUE(
                project::save_project_settings({.project_id = made->id, .ai_style = *c.ai_style}));
        }
        request.project_id = made->id;
    }
    // Room for the default templates.
    const LlmPipeline pipeline = testing::load_chain_pipeline({4096, 2048, 0, ModelTier::Small});
    tolvane::testing::CapturedLog log("off,llm=info");
    auto text = generate_suggestion(pipeline, request, nullptr);
    ASSERT_TRUE(text) << text.error();
    // The fields must appear side by side in this order. 256 is the budget for an n_predict of
    // 2048, and context_chars is 1 because the passage is the single letter "c".
    const std::string fields = std::string("style=") + c.style + " tier=Small max_tokens=256 " +
                               "context_chars=1 style_source=" + c.source;
    EXPECT_NE(log.text().find(fields), std::string::npos) << log.text();
}

// Spelling is matched without regard to case, and "IMAGE" is accepted as a short form. Blanks are
// not trimmed, so " formal" is unknown and gives Creative, yet its source stays "explicit". In the
// same way a project without settings gives Creative with the source "project_settings"; "default"
// appears only when neither an argument nor a project is given.
INSTANTIATE_TEST_SUITE_P(
    Sources, SuggestionStyle,
    ::testing::Values(
        StyleCase{"nothing_given", std::nullopt, std::nullopt, "Creative", "default"},
        StyleCase{"explicit_spelling", "Image Prompt", std::nullopt, "ImagePrompt", "explicit"},
        StyleCase{"explicit_short", "IMAGE", std::nullopt, "ImagePrompt", "explicit"},
        StyleCase{"leading_blank_is_unknown", " formal", std::nullopt, "Creative", "explicit"},
        StyleCase{"project_settings", std::nullopt, "technical", "Technical", "project_settings"},
        StyleCase{"explicit_wins_over_the_project", "casual", "technical", "Casual", "explicit"},
        StyleCase{"project_without_settings", std::nullopt, "", "Creative", "project_settings"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_llm
