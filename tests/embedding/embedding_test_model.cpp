/*
 * Writes tiny embedding models with a Python generator and loads them for tests. Each path
 * function keeps its result in a function-local static, so the generator runs on that function's
 * first call and later calls return the same path. Both models go into one temporary folder that
 * lives until the test program exits. Failures are reported to GoogleTest and then abort.
 */
#include "embedding_test_model.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "local_llm/llama_backend.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::embedding::testing {
namespace {

std::filesystem::path generate(const std::string& name, std::vector<std::string> options) {
    static const tolvane::testing::TempDir folder;
    const std::filesystem::path model = folder / name;
    std::vector<std::string> command{TOLVANE_DEBIAN_PYTHON,
                                     TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py",
                                     model.string(),
                                     "--embedding",
                                     std::to_string(TEST_MODEL_WIDTH),
                                     "--layers",
                                     "1",
                                     "--head-width",
                                     "8"};
    // Extra options go after the fixed ones, so the zero-output model differs from the plain one
    // by a single flag.
    command.insert(command.end(), options.begin(), options.end());
    const auto run = tolvane::testing::run_program(command, {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
    if (run.exit_code != 0) {
        ADD_FAILURE() << "the embedding model generator failed: " << run.output;
        // Callers get a plain path with no room for an error, so the run ends here, after the
        // generator's output is reported.
        std::abort();
    }
    return model;
}

}  // namespace

const std::filesystem::path& embedding_test_model_path() {
    static const std::filesystem::path path = generate("embedding.gguf", {});
    return path;
}

const std::filesystem::path& zero_output_model_path() {
    static const std::filesystem::path path = generate("zero-output.gguf", {"--zero-output"});
    return path;
}

std::unique_ptr<EmbeddingModel> load_test_model(const std::filesystem::path& path) {
    auto model = EmbeddingModel::load(local_llm::LlamaBackend::acquire(), path);
    if (!model) {
        ADD_FAILURE() << model.error();
        std::abort();
    }
    return std::move(*model);
}

}  // namespace tolvane::embedding::testing
