#pragma once
// The zarozav model's ONNX Runtime session: phoneme ids, a style vector and a
// speed factor in, the samples of its first output out.
//
// Errors: text, always `inference_error` of the runtime's message (a model
// that is missing or not a model, a tensor that cannot be made, a failed run,
// a first output that is not 32-bit floats). Threads: load blocks; a session
// may run on any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::local_tts {

// The engine's error for a failure of the ONNX Runtime: its message behind a
// fixed prefix.
std::string inference_error(std::string_view runtime_message);

// The CPUs this process may run on (its affinity mask, not the machine's
// count); none when it cannot be read.
std::optional<unsigned> available_cpus();

// The session's intra-op threads for a machine with `cpus` processors (none
// when the count is unknown): between 2 and 4.
int intra_op_threads(std::optional<unsigned> cpus);

class ZarozavSession {
public:
    static TextResult<ZarozavSession> load(const std::filesystem::path& model, int threads);

    // "input_ids" when the graph declares an input of that name, else "tokens".
    const std::string& ids_input() const { return m_ids_input; }

    // One run over ids [1, N], style [1, 256] and speed [1], which the
    // tensors read in place; the first output, flattened.
    TextResult<std::vector<float>> run(std::span<std::int64_t> ids, std::span<float> style,
                                       float speed) const;

private:
    ZarozavSession(ort::Session session, std::string ids_input)
        : m_session(std::move(session)), m_ids_input(std::move(ids_input)) {}

    ort::Session m_session;
    std::string m_ids_input;
};

}  // namespace tolvane::local_tts
