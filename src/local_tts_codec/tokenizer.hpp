#pragma once
// The codec engine's text tokenizer, read from a tokenizer.json file: added
// tokens matched first on the raw text, then for the text between them the
// normaliser (Lowercase, NFC, NFKC, NFD, NFKD, or a Sequence of these), the
// pre-tokeniser (pre_tokenizer.hpp) and the BPE model (bpe_model.hpp); with
// special tokens, the post-processor's single-sequence template
// (TemplateProcessing; ByteLevel adds nothing) puts its special tokens around
// the ids.
//
// Errors: load answers the reader's text for a file that cannot be read or is
// not JSON, and "unsupported {component} type `{}`" for parts outside that set;
// encode answers the model's text (bpe_model.hpp).
// Threads: immutable after loading; share it read-only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::local_tts_codec {

enum class AddSpecialTokens { No, Yes };

class Tokenizer {
public:
    static TextResult<Tokenizer> load(const std::filesystem::path& file);
    static TextResult<Tokenizer> from_json(std::string_view json);

    TextResult<std::vector<std::uint32_t>> encode(std::string_view text,
                                                  AddSpecialTokens special) const;

    Tokenizer(Tokenizer&&) noexcept;
    Tokenizer& operator=(Tokenizer&&) noexcept;
    ~Tokenizer();

private:
    struct Parts;
    explicit Tokenizer(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

}  // namespace tolvane::local_tts_codec
