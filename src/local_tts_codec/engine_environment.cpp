/*
 * Reads the environment switches that decide whether the codec engine uses CUDA, on which device
 * and with which language model. The decisions go through an EngineEnvironment, which supplies the
 * variable reader, the sticky CPU flag and optionally the device check, so a caller can replace
 * each of them.
 */
#include "local_tts_codec/engine_environment.hpp"

#include <charconv>
#include <cstdlib>
#include <string>

#include "cuda_probe/cuda_device.hpp"
#include "infra/ascii.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view TARGET = "tts";

// The trimmed, lower-cased value, or none when unset.
std::optional<std::string> switch_value(const EngineEnvironment& environment,
                                        std::string_view name) {
    const std::optional<std::string> value = environment.read_env(name);
    if (!value) return std::nullopt;
    return ascii_lower(trim_unicode_space(*value));
}

// Anything but these three words, such as "yes" or an empty value, counts as not opted in. Case
// and surrounding space do not matter: " ON " opts in.
bool opts_in(const EngineEnvironment& environment, std::string_view name) {
    const auto value = switch_value(environment, name);
    return value && (*value == "1" || *value == "on" || *value == "true");
}

std::int32_t device_ordinal(const EngineEnvironment& environment) {
    const std::optional<std::string> value = environment.read_env("TOLVANE_TTS_CUDA_DEVICE");
    if (!value) return 0;
    std::string_view text = trim_unicode_space(*value);
    // from_chars takes a "-" but not a "+"; one sign at most.
    if (text.starts_with('+')) {
        // Without the second check "+-1" would be read as -1 once the plus is gone.
        text.remove_prefix(1);
        if (text.starts_with('-')) return 0;
    }
    std::int32_t device = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), device);
    // The whole text must be a number that fits: " +2 " gives 2, while "2x" and an overflowing
    // value give device 0.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return device;
}

}  // namespace

StickyCpuFlag& process_sticky_cpu_flag() {
    static StickyCpuFlag flag;
    return flag;
}

std::optional<std::string> read_process_env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // A value that is not valid UTF-8 is treated as unset, so the parsers above see only valid
    // text.
    if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

bool EngineEnvironment::has_cuda_device() const {
    return cuda_device_present ? cuda_device_present() : cuda_probe::has_cuda_device();
}

std::optional<CudaEpConfig> cuda_plan_from_env(const EngineEnvironment& environment) {
    // Comes before the opt-in, so a CUDA failure at run time outranks the variable.
    if (environment.sticky_cpu->is_set()) {
        log::write(log::Level::Info, TARGET,
                   "codec: sticky-CPU set by an earlier run-time CUDA failure — staying on CPU");
        return std::nullopt;
    }
    if (!opts_in(environment, "TOLVANE_TTS_CUDA")) return std::nullopt;
    return CudaEpConfig{.device_id = device_ordinal(environment),
                        .mem_limit_bytes = 0,
                        .tf32 = false,
                        .conv1d_pad_to_nc1d = true,
                        .conv_algo_heuristic = true};
}

// Has three outcomes, unlike opts_in: a clear yes or no wins, and an unset or unknown value such
// as "yes" leaves the choice to whether a CUDA device is present. Neither the CUDA opt-in nor the
// sticky flag is consulted.
bool cuda_fp16_enabled(const EngineEnvironment& environment) {
    const auto value = switch_value(environment, "TOLVANE_TTS_CUDA_FP16");
    if (value && (*value == "1" || *value == "on" || *value == "true")) return true;
    if (value && (*value == "0" || *value == "off" || *value == "false")) return false;
    return environment.has_cuda_device();
}

bool naive_kv_forced(const EngineEnvironment& environment) {
    return opts_in(environment, "TOLVANE_TTS_CUDA_NAIVE_KV");
}

}  // namespace tolvane::local_tts_codec
