#pragma once
// A loaded GGUF model and its vocabulary: tokenising, the end-of-generation
// test and rendering a token as text. The handle is freed with the object.
//
// Errors: load, tokenize and piece answer llama.cpp's failure as text.
// Threads: a loaded model may be read from several threads at once (llama.cpp
// shares weights across contexts); load blocks and never runs on the main
// thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

struct llama_model;
struct llama_vocab;

namespace tolvane::local_llm {

using Token = std::int32_t;

struct ModelPlacement {
    std::int32_t gpu_layers = 0;
    // The one device that holds the whole model; std::nullopt leaves the
    // device and the split across devices to llama.cpp.
    std::optional<std::int32_t> main_gpu = 0;
};

// The special tokens tokenize adds around the text: none; the start token
// when the vocabulary wants one; or every one the vocabulary prescribes (its
// start token and, in some embedding vocabularies, an end or separator).
enum class AddStartToken { No, Yes, AsVocabularyPrescribes };

class LlamaModel {
public:
    // A failure is the loader's own text (the error llama.cpp logged).
    static TextResult<LlamaModel> load(const std::filesystem::path& path, ModelPlacement placement);

    // Special-token text ("<|im_start|>") is parsed as the token it names.
    TextResult<std::vector<Token>> tokenize(std::string_view text, AddStartToken add_start) const;
    bool is_end_of_generation(Token token) const;
    // The vocabulary's end-of-sequence token (one of the end-of-generation ones).
    Token end_of_sequence() const;
    // The token's text with special tokens shown as their text; the bytes of
    // a character split across tokens come in pieces.
    TextResult<std::string> piece(Token token) const;
    // The width of the model's embeddings, as llama.cpp reports it.
    std::int32_t n_embd() const;

    const llama_model* handle() const { return m_model.get(); }
    const llama_vocab* vocab() const { return m_vocab; }

private:
    struct Free {
        void operator()(llama_model* model) const;
    };
    explicit LlamaModel(llama_model* model);

    std::unique_ptr<llama_model, Free> m_model;
    const llama_vocab* m_vocab = nullptr;
};

// The error of a text that could not be tokenised, from the tokenizer's own
// text: "tokenization failed: {}".
std::string tokenization_error(std::string_view tokenizer_error);

}  // namespace tolvane::local_llm
