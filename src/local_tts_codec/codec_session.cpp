/*
 * Turns a model file into an ONNX Runtime session and works out the settings that go with it.
 * build_codec_session tries CUDA first when it is given a config, while build_cpu_session goes
 * straight to the CPU. Both take their session options from options_with and return a failure as
 * text prefixed by onnx_error. The thread counts, the fp16 choice and the layer count are separate
 * helpers that the builders do not call, and nothing here keeps state between calls.
 */
#include "local_tts_codec/codec_session.hpp"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "infra/log.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view TARGET = "tts";

// Asks for the affinity mask first, so that a process pinned to 2 of 16 cores counts 2.
// hardware_concurrency steps in when that call fails or the mask is empty; its 0 means unknown and
// becomes none.
std::optional<unsigned> available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    const unsigned count = std::thread::hardware_concurrency();
    if (count == 0) return std::nullopt;
    return count;
}

ort::Expected<ort::SessionOptions> options_with(int threads,
                                                const std::optional<std::string>& profile_prefix) {
    auto options = TRY(ort::SessionOptions::create());
    TRY(options.set_intra_op_threads(threads));
    if (profile_prefix) TRY(options.enable_profiling(*profile_prefix));
    return options;
}

ort::Expected<ort::Session> cuda_session(const std::filesystem::path& model,
                                         const CudaEpConfig& config, int threads,
                                         const std::optional<std::string>& profile_prefix) {
    auto options = TRY(options_with(threads, profile_prefix));
    // The provider has to be in the options before the load, which reads them to place the model's
    // nodes.
    TRY(options.append_cuda(cuda_provider_options(config)));
    return ort::Session::load(model, options);
}

}  // namespace

ThreadCounts thread_counts(std::optional<unsigned> processors) {
    if (!processors) return {};
    // Capped before the cast so that a huge count cannot turn negative. With 1 processor both
    // counts are 2, with 6 they are 4 and 6, with 16 they are 4 and 8.
    const int n = static_cast<int>(std::min(*processors, 64U));
    return {std::clamp(n, 2, 4), std::clamp(n, 2, 8)};
}

ThreadCounts thread_counts() {
    return thread_counts(available_processors());
}

ort::Error onnx_error(ort::Error runtime_failure) {
    runtime_failure.message.insert(0, "onnxruntime error: ");
    return runtime_failure;
}

std::vector<std::pair<std::string, std::string>> cuda_provider_options(const CudaEpConfig& config) {
    std::vector<std::pair<std::string, std::string>> options{
        {"device_id", std::to_string(config.device_id)},
        {"use_tf32", config.tf32 ? "1" : "0"},
        {"cudnn_conv1d_pad_to_nc1d", config.conv1d_pad_to_nc1d ? "1" : "0"},
    };
    // A limit of 0 stands for no limit of ours: the key is left out and the provider keeps its own
    // default.
    if (config.mem_limit_bytes != 0) {
        options.emplace_back("gpu_mem_limit", std::to_string(config.mem_limit_bytes));
    }
    if (config.conv_algo_heuristic) options.emplace_back("cudnn_conv_algo_search", "HEURISTIC");
    return options;
}

TextResult<ort::Session> build_codec_session(const std::filesystem::path& model_dir,
                                             std::string_view file, int threads,
                                             const std::optional<CudaEpConfig>& cuda,
                                             const std::optional<std::string>& profile_prefix) {
    const std::filesystem::path model = model_dir / file;
    if (cuda) {
        auto session = cuda_session(model, *cuda, threads, profile_prefix);
        if (session) {
            log::write(log::Level::Info, TARGET, "codec session on CUDA EP",
                       {{"session", file}, {"device", cuda->device_id}});
            return std::move(*session);
        }
        log::write(log::Level::Warn, TARGET,
                   "codec CUDA EP unavailable; CPU fallback for this session",
                   {{"session", file}, {"error", onnx_error(session.error()).message}});
    }
    // Starts from fresh options, because those of a failed CUDA attempt may already carry the CUDA
    // provider. Profiling is requested again with the same prefix.
    auto options = options_with(threads, profile_prefix);
    if (!options) return std::unexpected(onnx_error(options.error()).message);
    auto session = ort::Session::load(model, *options);
    if (!session) return std::unexpected(onnx_error(session.error()).message);
    log::write(log::Level::Info, TARGET, "codec session on CPU EP", {{"session", file}});
    return std::move(*session);
}

TextResult<ort::Session> build_cpu_session(const std::filesystem::path& model_dir,
                                           std::string_view file, int threads) {
    const std::filesystem::path model = model_dir / file;
    std::printf("[codec_tts] loading %s\n", model.c_str());
    // Flushed before the load, which can take a while, so that the line shows while the caller
    // waits.
    std::fflush(stdout);
    auto options = options_with(threads, std::nullopt);
    if (!options) return std::unexpected(onnx_error(options.error()).message);
    auto session = ort::Session::load(model, *options);
    if (!session) return std::unexpected(onnx_error(session.error()).message);
    return std::move(*session);
}

bool select_lm_fp16(const std::filesystem::path& model_dir, const EngineEnvironment& environment) {
    if (!cuda_fp16_enabled(environment)) return false;
    // Passing an error code keeps exists from throwing; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    const bool model = std::filesystem::exists(model_dir / "language_model_fp16.onnx", error);
    const bool data = std::filesystem::exists(model_dir / "language_model_fp16.onnx_data", error);
    if (model && data) return true;
    log::write(log::Level::Warn, TARGET,
               "codec: fp16 eligible but language_model_fp16.onnx(_data) absent — staying fp32",
               {{"dir", model_dir.string()}});
    return false;
}

std::size_t count_hidden_layers(std::span<const std::string> input_names) {
    // Each layer has a key and a value input, and only the key is counted: past_key_values.0.key
    // adds one, past_key_values.0.value adds nothing.
    return static_cast<std::size_t>(std::ranges::count_if(input_names, [](const std::string& name) {
        return name.size() > 15 && name.starts_with("past_key_values.") && name.ends_with(".key");
    }));
}

}  // namespace tolvane::local_tts_codec
