#pragma once
// The chain model of make_tiny_gguf.py --chain, written once per test
// program: "a" is followed by "b", "b" by "c", "c" by the end token, and
// every other token by "z", which repeats for ever. Each of those words is
// one token (" a b" is two), so counts, limits and stops are exact.

#include <filesystem>
#include <memory>

#include "local_llm/pipeline.hpp"

namespace tolvane::local_llm::testing {

const std::filesystem::path& chain_model_path();

// The chain model loaded under `config` (its name "chain").
LlmPipeline load_chain_pipeline(const LlmContextConfig& config);

}  // namespace tolvane::local_llm::testing
