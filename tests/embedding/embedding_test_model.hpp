#pragma once
// Tiny embedding models of make_tiny_gguf.py, each written once per test
// program: 2560 wide like the real one, one layer with narrow attention heads
// so that a full context of 8192 tokens decodes in well under a second. The
// vocabulary falls back to bytes: a text of plain letters is the start token,
// the word-start piece and one token per letter.

#include <filesystem>
#include <memory>

#include "embedding/embedding_model.hpp"

namespace tolvane::embedding::testing {

inline constexpr std::size_t TEST_MODEL_WIDTH = 2560;

// Random weights: every text has its own vector.
const std::filesystem::path& embedding_test_model_path();
// The same, but its output norm's weights are zero, so every raw embedding is
// all zeros.
const std::filesystem::path& zero_output_model_path();

// The model at `path`, loaded under the shared backend; a failure ends the test program.
std::unique_ptr<EmbeddingModel> load_test_model(const std::filesystem::path& path);

}  // namespace tolvane::embedding::testing
