/*
 * Writes the chain model on first use by running a Python generator, and loads pipelines from it.
 * A failure in either step is reported to gtest and then aborts, since neither function can return
 * an error.
 */
#include "chain_model.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm::testing {

const std::filesystem::path& chain_model_path() {
    // Static, so the folder lasts until the program ends, and declared before the path that is
    // built inside it.
    static const tolvane::testing::TempDir folder;
    static const std::filesystem::path path = [] {
        const std::filesystem::path model = folder / "chain.gguf";
        const auto run = tolvane::testing::run_program(
            {TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py",
             model.string(), "--chain"},
            {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
        if (run.exit_code != 0) {
            ADD_FAILURE() << "the chain model generator failed: " << run.output;
            std::abort();
        }
        return model;
    }();
    return path;
}

LlmPipeline load_chain_pipeline(const LlmContextConfig& config) {
    auto pipeline =
        load_pipeline(LlamaBackend::acquire(), ModelSpec{chain_model_path(), "chain", config});
    if (!pipeline) {
        ADD_FAILURE() << pipeline.error();
        std::abort();
    }
    return std::move(*pipeline);
}

}  // namespace tolvane::local_llm::testing
