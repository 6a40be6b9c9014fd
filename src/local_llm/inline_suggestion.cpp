/*
 * Turns a passage into one rewritten text: generate_suggestion settles the writing style first,
 * since it selects the sampling row, then fetches a template, puts the passage into it and hands
 * the prompt to run_generation. The project id steers two separate lookups, the style from the
 * project's settings and the template from its inline context. They treat failure differently: the
 * style falls back to Creative, while a failed context load ends the call before anything is
 * generated.
 */
#include "local_llm/inline_suggestion.hpp"

#include <algorithm>
#include <system_error>

#include <boost/describe/enum_to_string.hpp>

#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_space.hpp"
#include "local_llm/generation.hpp"
#include "local_llm/llm_context.hpp"
#include "project/project_settings.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TARGET = "llm";
constexpr std::string_view PLACEHOLDER = "{context}";
constexpr std::int64_t MIN_SUGGESTION_TOKENS = 256;

struct ResolvedStyle {
    WritingStyle style;
    std::string_view source;
};

// The request's own style wins over the project's, and the settings are not even loaded when it is
// present. The source is used only for the log line.
ResolvedStyle resolve_style(const SuggestionRequest& request) {
    if (request.writing_style) return {parse_writing_style(*request.writing_style), "explicit"};
    if (!request.project_id) return {WritingStyle::Creative, "default"};
    // A project that cannot tell its style still gets a suggestion.
    auto settings = project::load_project_settings(*request.project_id);
    // Three things can be missing in turn: the load may fail, it may succeed without settings, or
    // the settings may hold no ai_style. The order of the tests matters, because each one guards
    // the dereference in the next.
    if (settings && *settings && (*settings)->ai_style) {
        return {parse_writing_style(*(*settings)->ai_style), "project_settings"};
    }
    // The source names the place that was asked, so a Creative from here is logged as
    // project_settings although the project supplied no style.
    return {WritingStyle::Creative, "project_settings"};
}

}  // namespace

SamplingConfig suggestion_sampling(WritingStyle style) {
    struct Row {
        float temperature;
        float min_p;
        float repeat_penalty;
    };
    // In the order of WritingStyle.
    static constexpr Row ROWS[] = {
        {0.8F, 0.08F, 1.05F}, {0.4F, 0.12F, 1.1F},  {0.65F, 0.08F, 1.05F},
        {0.2F, 0.2F, 1.05F},  {0.55F, 0.1F, 1.05F},
    };
    // The enum's value is the row index, so a new or reordered WritingStyle needs the same change
    // in ROWS. Only the three values of a row depend on the style.
    const Row& row = ROWS[static_cast<std::size_t>(style)];
    return {.temperature = row.temperature,
            .min_p = row.min_p,
            .repeat_penalty = row.repeat_penalty,
            .repeat_last_n = 256,
            .top_k = 0,
            .xtc_probability = 0.0F,
            .xtc_threshold = 0.1F,
            .dry_multiplier = 0.0F,
            .dry_base = 1.75F,
            .dry_penalty_last_n = 2048};
}

// The shift divides by 8: an n_predict of 4096 gives 512, while 1024 gives 128 and is raised to
// 256.
std::int64_t suggestion_max_new_tokens(const LlmContextConfig& config) {
    return std::max<std::int64_t>(MIN_SUGGESTION_TOKENS, std::int64_t{config.n_predict} >> 3);
}

std::string suggestion_prompt(std::string_view template_text, std::string_view passage) {
    std::string prompt;
    std::size_t from = 0;
    // The search runs over the template only, so a "{context}" inside the passage stays as text.
    // For "A{context}B" the match is at 1, "A" and the passage are appended, from becomes 10, and
    // the final append adds "B".
    for (std::size_t at = template_text.find(PLACEHOLDER); at != std::string_view::npos;
         at = template_text.find(PLACEHOLDER, from)) {
        prompt.append(template_text.substr(from, at - from)).append(passage);
        from = at + PLACEHOLDER.size();
    }
    prompt.append(template_text.substr(from));
    return prompt;
}

std::string prompts_file_template(const fs::path& data_dir) {
    const fs::path folder = data_dir / "prompts";
    const fs::path file = folder / "local_llm.txt";
    if (auto text = read_text_file(file); text && !trim_unicode_space(*text).empty()) {
        return std::move(*text);
    }
    // With an error_code, create_directories reports a failure instead of throwing, and a folder
    // that already exists is no error. The write is tried only once the folder is there.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        log::write(log::Level::Warn, TARGET, "failed to create prompts dir",
                   {{"error", error.message()}});
    } else if (auto written = write_file_atomically(file, DEFAULT_SUGGESTION_TEMPLATE); !written) {
        log::write(log::Level::Warn, TARGET, "failed to write default prompt",
                   {{"error", written.error().display()}});
    }
    return std::string(DEFAULT_SUGGESTION_TEMPLATE);
}

TextResult<std::string> generate_suggestion(const LlmPipeline& pipeline,
                                            const SuggestionRequest& request,
                                            const std::atomic<bool>* stop) {
    const ResolvedStyle style = resolve_style(request);
    const std::int64_t max_new_tokens = suggestion_max_new_tokens(pipeline.config);
    log::write(log::Level::Info, TARGET, "suggest context resolved",
               {{"mode", "suggest"},
                {"style", boost::describe::enum_to_string(style.style, "Creative")},
                {"tier", debug_text(pipeline.config.tier)},
                {"max_tokens", max_new_tokens},
                {"context_chars", request.passage.size()},
                {"style_source", style.source}});

    std::string template_text;
    if (request.project_id) {
        auto loaded =
            llm_context::load_llm_context(*request.project_id, llm_context::ContextType::Inline);
        if (!loaded) return std::unexpected(loaded.error().display());
        template_text = std::move(*loaded);
    } else {
        template_text = prompts_file_template(request.data_dir);
    }

    const std::string prompt = suggestion_prompt(template_text, request.passage);
    // The outcome's flags are not looked at, so a generation ended by the stop flag is returned
    // like a finished one.
    auto outcome = run_generation(pipeline, prompt, suggestion_sampling(style.style),
                                  max_new_tokens, {.stop = stop});
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    return std::move(outcome->text);
}

}  // namespace tolvane::local_llm
