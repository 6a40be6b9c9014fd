#pragma once
// The shipped word-frequency list: UTF-8 lines "word<TAB>frequency". Only the
// first TAB splits; both fields are trimmed of white space. A line counts
// when the frequency is an unsigned 64-bit decimal (one leading "+" allowed)
// and the word, lower-cased, is at least 3 bytes of the letters a to z; any
// other line is skipped. Reading stops at the first line that is not UTF-8,
// keeping what came before.
//
// Threads: any thread.

#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "autocomplete/word_index.hpp"

namespace tolvane::autocomplete {

inline constexpr std::string_view WORD_LIST_FILE_NAME = "wordfreq_en.tsv";

std::optional<WordEntry> parse_word_line(std::string_view line);

// The entries in file order, duplicates kept.
std::vector<WordEntry> read_word_list(std::istream& in);

}  // namespace tolvane::autocomplete
