/*
 * Wraps one ONNX Runtime session for the zarozav model and picks its thread count. Loading sets
 * the options, opens the model and settles which name the id input has; each run then lends the
 * caller's buffers to three tensors and copies the first output into a new vector. Runtime
 * failures pass through one helper, so they carry the same prefix.
 */
#include "local_tts/zarozav_session.hpp"

#include <sched.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace tolvane::local_tts {
namespace {

constexpr std::string_view IDS_INPUT = "input_ids";
// The name older exports of the model give the id input.
constexpr std::string_view TOKENS_INPUT = "tokens";
constexpr int FEWEST_THREADS = 2;
constexpr int MOST_THREADS = 4;

// Turns the wrapper's error into the engine's text.
template <class T>
TextResult<T> inferred(ort::Expected<T> result) {
    // A void result has no value to move out, so success is answered with an empty result instead.
    if (!result) return std::unexpected(inference_error(result.error().message));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace

std::string inference_error(std::string_view runtime_message) {
    return "ONNX inference error: " + std::string(runtime_message);
}

std::optional<unsigned> available_cpus() {
    // Zero names the calling thread. The fixed-size set holds 1024 CPUs, and the call fails when
    // the kernel's mask is larger, which gives none.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::nullopt;
    const int count = CPU_COUNT(&set);
    if (count <= 0) return std::nullopt;
    return static_cast<unsigned>(count);
}

int intra_op_threads(std::optional<unsigned> cpus) {
    if (!cpus) return FEWEST_THREADS;
    // The cap comes before the cast, so a huge unsigned count cannot turn negative. One CPU gives
    // 2 threads, 3 give 3 and 16 give 4.
    return std::clamp(static_cast<int>(std::min(*cpus, 1024U)), FEWEST_THREADS, MOST_THREADS);
}

TextResult<ZarozavSession> ZarozavSession::load(const std::filesystem::path& model, int threads) {
    auto options = TRY(inferred(ort::SessionOptions::create()));
    TRY(inferred(options.set_intra_op_threads(threads)));
    auto session = TRY(inferred(ort::Session::load(model, options)));
    const auto& inputs = session.input_names();
    // Only the first name is looked up; a graph without it is taken to use the other.
    std::string ids_input(std::ranges::find(inputs, IDS_INPUT) != inputs.end() ? IDS_INPUT
                                                                               : TOKENS_INPUT);
    return ZarozavSession(std::move(session), std::move(ids_input));
}

TextResult<std::vector<float>> ZarozavSession::run(std::span<std::int64_t> ids,
                                                   std::span<float> style, float speed) const {
    // The leading 1 is the batch: 14 ids make the shape [1, 14].
    const std::array<std::int64_t, 2> ids_shape{1, static_cast<std::int64_t>(ids.size())};
    const std::array<std::int64_t, 2> style_shape{1, static_cast<std::int64_t>(style.size())};
    const std::array<std::int64_t, 1> speed_shape{1};
    // An array rather than the bare parameter, because the tensor needs a writable buffer that
    // outlives the run.
    std::array<float, 1> speed_value{speed};
    const auto ids_tensor = TRY(inferred(ort::Value::tensor_over(ids, ids_shape)));
    const auto style_tensor = TRY(inferred(ort::Value::tensor_over(style, style_shape)));
    const auto speed_tensor = TRY(inferred(ort::Value::tensor_over(speed_value, speed_shape)));
    const std::array<ort::NamedInput, 3> inputs{
        ort::NamedInput{m_ids_input, ids_tensor},
        ort::NamedInput{"style", style_tensor},
        ort::NamedInput{"speed", speed_tensor},
    };
    // Only the first output is speech; the others are left unfetched.
    const std::span<const std::string> outputs(m_session.output_names());
    // Must come before first(1), which is undefined on an empty span.
    if (outputs.empty()) return std::unexpected(inference_error("the model declares no output"));
    const auto fetched = TRY(inferred(m_session.run(inputs, outputs.first(1))));
    const auto samples = TRY(inferred(fetched.front().value.floats()));
    // Copied because the fetched values are destroyed on return.
    return std::vector<float>(samples.begin(), samples.end());
}

}  // namespace tolvane::local_tts
