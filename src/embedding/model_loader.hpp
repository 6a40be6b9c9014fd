#pragma once
// How the application turns a model file into the loaded embedding model: a
// GGUF file through llama.cpp under the process's backend, which every loaded
// model keeps alive.
//
// Threads: the loader blocks; loading on demand runs it on the blocking pool.

#include <memory>

#include "embedding/load_on_demand.hpp"
#include "local_llm/llama_backend.hpp"

namespace tolvane::embedding {

ModelLoader llama_model_loader(std::shared_ptr<local_llm::LlamaBackend> backend);

}  // namespace tolvane::embedding
