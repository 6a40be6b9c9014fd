/*
 * Loads one model file onto a single CUDA device and packs it with its name, configuration and
 * backend. The device number is read from the environment on each load: cuda_device picks one of
 * two variables, parse_device turns its text into a number, and 0 stands in when that fails. A
 * loader error goes back to the caller as text.
 */
#include "local_llm/pipeline.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "infra/log.hpp"
#include "infra/utf8.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";
// More layers than either model has: all of them go to the device.
constexpr std::int32_t ALL_LAYERS = 1000;

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    // A value that is not valid UTF-8 counts as unset, so the second variable is then consulted;
    // valid text that is no number does not have that effect.
    if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

std::optional<std::int32_t> parse_device(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos) return std::nullopt;
    // `first` exists, so a last non-space character does too and the length is at least 1: in " 3
    // " both are at index 1.
    text = text.substr(first, text.find_last_not_of(SPACE) - first + 1);
    // One sign at most: from_chars takes "-" but not "+".
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this check "+-3" would parse as -3 once the plus is gone.
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int32_t device = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), device);
    // from_chars stops at the first character it cannot use, so "1x" yields 1 with `end` short of
    // the text; the second test rejects that. A number beyond 32 bits is caught by the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return device;
}

}  // namespace

std::int32_t cuda_device(const std::optional<std::string>& llm_device,
                         const std::optional<std::string>& tts_device) {
    const std::optional<std::string>& chosen = llm_device ? llm_device : tts_device;
    if (!chosen) return 0;
    return parse_device(*chosen).value_or(0);
}

TextResult<LlmPipeline> load_pipeline(std::shared_ptr<LlamaBackend> backend,
                                      const ModelSpec& model_file) {
    const std::int32_t device =
        cuda_device(env_text("TOLVANE_LLM_CUDA_DEVICE"), env_text("TOLVANE_TTS_CUDA_DEVICE"));
    log::write(log::Level::Info, TARGET, "pinning LLM to a single CUDA device",
               {{"main_gpu", device}});
    log::write(log::Level::Info, TARGET, "loading GGUF model",
               {{"model", model_file.path.string()}});
    auto model = LlamaModel::load(model_file.path, {.gpu_layers = ALL_LAYERS, .main_gpu = device});
    if (!model) return std::unexpected("failed to load model: " + model.error());
    log::write(log::Level::Info, TARGET, "pipeline loaded with config",
               {{"model", model_file.model_name},
                {"ctx_size", model_file.config.ctx_size},
                {"n_predict", model_file.config.n_predict},
                {"reasoning_budget", model_file.config.reasoning_budget},
                {"tier", debug_text(model_file.config.tier)}});
    return LlmPipeline{model_file.model_name, model_file.config, std::move(backend),
                       std::move(*model)};
}

}  // namespace tolvane::local_llm
