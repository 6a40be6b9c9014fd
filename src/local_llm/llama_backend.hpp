#pragma once
// The process-wide llama.cpp backend. It is initialised by the first
// acquire() and freed when the last holder lets go, so every loaded model
// (which keeps a reference) is freed before it. llama.cpp's own log lines go
// to our log under the target `llama` (DEBUG; errors at WARN).
//
// Errors: none; llama.cpp's initialisation reports no failure.
// Threads: any.

#include <cstdint>
#include <memory>
#include <string>

namespace tolvane::local_llm {

class LlamaBackend {
public:
    static std::shared_ptr<LlamaBackend> acquire();
    ~LlamaBackend();
    LlamaBackend(const LlamaBackend&) = delete;
    LlamaBackend& operator=(const LlamaBackend&) = delete;

private:
    LlamaBackend();
};

// Managed state: the backend every pipeline is created under.
struct LlamaBackendHolder {
    std::shared_ptr<LlamaBackend> backend;
};

// The last error line llama.cpp logged on the calling thread since the last
// call, taken out (empty when there was none): the text of a failure that
// the C API only answers with a null handle.
std::string take_last_llama_error();

// What a failed llama_decode answered: its code, then the error line it
// logged, taken out.
std::string decode_failure(std::int32_t code);

}  // namespace tolvane::local_llm
