#pragma once
// The pre-tokenisers of tokenizer.json files that the codec engine's tokenizer
// reads: the text is cut into words before byte-pair encoding.
// - Whitespace: runs of word characters and runs of other non-space characters;
// - WhitespaceSplit: runs of non-space characters;
// - ByteLevel: the byte-level word pattern (optionally after a leading space),
//   each byte then written as its printable stand-in character;
// - a Sequence applies its steps in order, each to every word of the step before.
//
// Errors: none once built. Threads: immutable; share it read-only.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::local_tts_codec {

enum class PreTokenizerKind { Whitespace, WhitespaceSplit, ByteLevel };

struct PreTokenizerStep {
    PreTokenizerKind kind = PreTokenizerKind::Whitespace;
    bool add_prefix_space = false;  // ByteLevel only
    bool use_regex = true;          // ByteLevel only
};

// No steps: the whole text is one word.
std::vector<std::string> pre_tokenize(std::string_view text,
                                      const std::vector<PreTokenizerStep>& steps);

}  // namespace tolvane::local_tts_codec
