/*
 * Wraps a llama.cpp model so that its handle is freed with the object and its failures come back
 * as text. load produces the object, and the vocabulary pointer taken from the model then serves
 * tokenize, piece and the token queries. Both text conversions guess a buffer size first and use a
 * negative answer from llama.cpp as the size for a second try.
 */
#include "local_llm/llama_model.hpp"

#include <llama.h>

#include <limits>

#include <fmt/format.h>

#include "local_llm/llama_backend.hpp"

namespace tolvane::local_llm {

void LlamaModel::Free::operator()(llama_model* model) const {
    llama_model_free(model);
}

// The vocabulary is part of the model, so it is borrowed here and valid only as long as m_model
// is.
LlamaModel::LlamaModel(llama_model* model)
    : m_model(model), m_vocab(llama_model_get_vocab(model)) {}

TextResult<LlamaModel> LlamaModel::load(const std::filesystem::path& path,
                                        ModelPlacement placement) {
    llama_model_params params = llama_model_default_params();
    params.n_gpu_layers = placement.gpu_layers;
    // Without the split mode, llama.cpp could spread the layers over several devices, and main_gpu
    // would not name the one that holds them all.
    if (placement.main_gpu) {
        params.split_mode = LLAMA_SPLIT_MODE_NONE;
        params.main_gpu = *placement.main_gpu;
    }
    // Drops an error left by an earlier call on this thread, which would otherwise be reported as
    // the reason for this failure.
    take_last_llama_error();
    llama_model* model = llama_model_load_from_file(path.c_str(), params);
    if (model == nullptr) {
        std::string error = take_last_llama_error();
        if (error.empty()) error = "the file could not be read as a GGUF model";
        return std::unexpected(std::move(error));
    }
    return LlamaModel(model);
}

TextResult<std::vector<Token>> LlamaModel::tokenize(std::string_view text,
                                                    AddStartToken add_start) const {
    // Half the 32-bit limit leaves space for the 4 extra slots, so both the length and the buffer
    // size still fit the casts below.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
        return std::unexpected<std::string>("the text is too long to tokenise");
    }
    // No gives false and AsVocabularyPrescribes gives true; Yes gives true only if the vocabulary
    // asks for a start token.
    const bool add_special = add_start == AddStartToken::AsVocabularyPrescribes ||
                             (add_start == AddStartToken::Yes && llama_vocab_get_add_bos(m_vocab));
    const auto length = static_cast<std::int32_t>(text.size());
    // One token per byte at most, and room for the added tokens and a prefix space.
    std::vector<Token> tokens(text.size() + 4);
    std::int32_t count = llama_tokenize(m_vocab, text.data(), length, tokens.data(),
                                        static_cast<std::int32_t>(tokens.size()), add_special,
                                        /*parse_special=*/true);
    // A negative count is the number of tokens needed: -12 means the buffer must hold 12. The
    // minimum value signals an overflow and has no positive counterpart in 32 bits, so it is left
    // to the refusal below.
    if (count < 0 && count != std::numeric_limits<std::int32_t>::min()) {
        tokens.resize(static_cast<std::size_t>(-count));
        count = llama_tokenize(m_vocab, text.data(), length, tokens.data(),
                               static_cast<std::int32_t>(tokens.size()), add_special, true);
    }
    if (count < 0) return std::unexpected<std::string>("the tokenizer refused the text");
    tokens.resize(static_cast<std::size_t>(count));
    return tokens;
}

bool LlamaModel::is_end_of_generation(Token token) const {
    return llama_vocab_is_eog(m_vocab, token);
}

Token LlamaModel::end_of_sequence() const {
    return llama_vocab_eos(m_vocab);
}

std::int32_t LlamaModel::n_embd() const {
    return llama_model_n_embd(m_model.get());
}

TextResult<std::string> LlamaModel::piece(Token token) const {
    std::string text(16, '\0');
    // Sixteen bytes are tried first. If a piece needs 20, the call answers -20, the buffer grows
    // to 20 and the second pass fills it. An answer of 0 is a success with an empty text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::int32_t written = llama_token_to_piece(m_vocab, token, text.data(),
                                                          static_cast<std::int32_t>(text.size()),
                                                          /*lstrip=*/0, /*special=*/true);
        if (written >= 0) {
            text.resize(static_cast<std::size_t>(written));
            return text;
        }
        text.resize(static_cast<std::size_t>(-written));
    }
    return std::unexpected<std::string>("the token has no text");
}

std::string tokenization_error(std::string_view tokenizer_error) {
    return fmt::format("tokenization failed: {}", tokenizer_error);
}

}  // namespace tolvane::local_llm
