// llama.cpp from the dependency prefix, through its C API, on a tiny
// llama-architecture model with random weights that the generator writes for
// the test. What the model says is noise; that it loads, tokenises and decodes
// is the point.

#include <llama-cpp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

using testing::TempDir;

// These two have to agree with the model the generator writes. The vocabulary size also serves as
// the upper bound for generated token ids.
constexpr int32_t tiny_vocabulary = 261;
constexpr int32_t tiny_embedding = 64;

// Generates the model file once for the suite; each test then loads its own copy of the model from
// that file.
class Llama : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Installed before the backend starts, so its start-up messages are filtered too. Anything
        // below error level is dropped.
        llama_log_set(
            [](ggml_log_level level, const char* text, void*) {
                if (level == GGML_LOG_LEVEL_ERROR) std::fputs(text, stderr);
            },
            nullptr);
        llama_backend_init();
        // Held by pointer so that the directory is removed in TearDownTestSuite rather than during
        // static destruction at program exit.
        s_models = new TempDir;
        const auto run = testing::run_program(
            {TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_gguf.py", model_path()},
            {"PYTHONPATH=" TOLVANE_GGUF_PY_DIR});
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }
    static void TearDownTestSuite() {
        delete s_models;
        s_models = nullptr;
        llama_backend_free();
    }

    static std::string model_path() { return (*s_models / "tiny_llama.gguf").string(); }

    static llama_model_ptr load_model() {
        llama_model_params params = llama_model_default_params();
        // Keeps the layers on the CPU, so the result does not depend on a GPU being present.
        params.n_gpu_layers = 0;
        return llama_model_ptr(llama_model_load_from_file(model_path().c_str(), params));
    }

    static TempDir* s_models;
};

TempDir* Llama::s_models = nullptr;

// Feeds the prompt, then samples greedily and feeds back each token,
// `count` times; stops early only on a failure, which the test reports.
std::vector<llama_token> generate(llama_model* model, const std::string& prompt, int count) {
    llama_context_params params = llama_context_default_params();
    // The context has to hold the prompt and the tokens fed back. The longest run feeds back 39
    // tokens after a one-letter prompt, well within 128.
    params.n_ctx = 128;
    params.n_batch = 128;
    params.n_threads = 2;
    params.n_threads_batch = 2;
    params.no_perf = true;
    llama_context_ptr context(llama_init_from_model(model, params));
    EXPECT_NE(context, nullptr);
    // ASSERT macros need a void function, so each failed check here is an EXPECT followed by an
    // early return. The caller notices through the length of the result.
    if (!context) return {};

    const llama_vocab* vocab = llama_model_get_vocab(model);
    std::vector<llama_token> tokens(prompt.size() + 2);
    const int32_t n_prompt =
        llama_tokenize(vocab, prompt.data(), static_cast<int32_t>(prompt.size()), tokens.data(),
                       static_cast<int32_t>(tokens.size()),
                       /*add_special=*/true, /*parse_special=*/false);
    EXPECT_GT(n_prompt, 1) << "the prompt gave no tokens beyond the start token";
    // llama_tokenize returns a negative number when the buffer is too small, so this check covers
    // that case as well as a prompt that yields nothing but the start token.
    if (n_prompt <= 1) return {};
    tokens.resize(static_cast<std::size_t>(n_prompt));
    EXPECT_EQ(tokens.front(), 1) << "start token";

    llama_sampler_ptr sampler(llama_sampler_chain_init(llama_sampler_chain_default_params()));
    // The chain takes ownership of the greedy sampler and frees it with itself, so it needs no
    // smart pointer of its own.
    llama_sampler_chain_add(sampler.get(), llama_sampler_init_greedy());

    std::vector<llama_token> generated;
    llama_batch batch = llama_batch_get_one(tokens.data(), n_prompt);
    // Lives outside the loop because llama_batch_get_one stores the pointer and does not copy the
    // token; the next llama_decode reads it through the batch.
    llama_token next = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t decoded = llama_decode(context.get(), batch);
        EXPECT_EQ(decoded, 0) << "llama_decode at step " << i;
        if (decoded != 0) break;
        // Index -1 selects the logits of the last token in the batch. After the prompt that is the
        // prediction for the first new token.
        next = llama_sampler_sample(sampler.get(), context.get(), -1);
        generated.push_back(next);
        batch = llama_batch_get_one(&next, 1);
    }
    return generated;
}

TEST_F(Llama, LoadsTheModelWithTheShapeItWasWritten) {
    llama_model_ptr model = load_model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(llama_vocab_n_tokens(llama_model_get_vocab(model.get())), tiny_vocabulary);
    EXPECT_EQ(llama_model_n_embd(model.get()), tiny_embedding);
    EXPECT_EQ(llama_model_n_layer(model.get()), 2);
}

struct GenerateCase {
    const char* name;
    const char* prompt;
    int count;

    friend void PrintTo(const GenerateCase& c, std::ostream* out) { *out << c.name; }
};

// Llama already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LlamaGenerate : public Llama, public ::testing::WithParamInterface<GenerateCase> {};

TEST_P(LlamaGenerate, DecodesTheRequestedNumberOfTokensTheSameWayTwice) {
    const GenerateCase& c = GetParam();
    llama_model_ptr model = load_model();
    ASSERT_NE(model, nullptr);
    // generate() creates a new context on each call, so the second run below starts without the
    // first run's cached tokens.
    const auto first = generate(model.get(), c.prompt, c.count);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(c.count));
    for (llama_token token : first) {
        EXPECT_GE(token, 0);
        EXPECT_LT(token, tiny_vocabulary);
    }
    // Greedy sampling over the same weights is deterministic.
    EXPECT_EQ(generate(model.get(), c.prompt, c.count), first);
}

// The second prompt contains a two-byte and a three-byte UTF-8 character, written as escapes. The
// last one decodes far more single-token batches than its prompt has tokens.
INSTANTIATE_TEST_SUITE_P(Cases, LlamaGenerate,
                         ::testing::Values(GenerateCase{"word_pieces", "the the", 8},
                                           GenerateCase{"byte_fallback",
                                                        "Sc\xc3\xa8ne \xe2\x98\x83 42", 8},
                                           GenerateCase{"past_the_batch_of_the_prompt", "x", 40}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Llama, RefusesAFileThatIsNoModel) {
    const auto path = *s_models / "not_a_model.gguf";
    // The file starts with the right magic, so the loader has to refuse it for what follows.
    testing::write_file(path, "GGUF but nothing after it");
    llama_model_params params = llama_model_default_params();
    EXPECT_EQ(llama_model_load_from_file(path.c_str(), params), nullptr);
}

}  // namespace
}  // namespace tolvane
