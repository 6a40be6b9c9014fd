#pragma once
// A project's own words for the autocomplete: the words of its indexed
// documents when its knowledge base holds any, else the pieces of its
// handles.
//
// Threads: any thread; blocking (SQLite and file reads).

#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::autocomplete {

// Word -> number of occurrences.
using WordCounts = std::map<std::string, std::uint64_t>;

// The maximal runs of ASCII letters of `text`, lower-cased, that are at least
// 3 bytes long, added to `counts`.
void count_words(std::string_view text, WordCounts& counts);

// Every "/"-separated piece of the handles, lower-cased, of at least 3 bytes,
// each counted once.
WordCounts handle_words(std::span<const std::string> handles);

// The document words of the project's knowledge base. A base that cannot be
// opened (none was ever made) gives none; a query or read failure gives none
// after one "[autocomplete] " line on `err`. Opened read-only: looking never
// creates a base.
WordCounts document_words(std::string_view project_id, std::ostream& err);

// The document words, or the handle words when there are none. The project
// must exist: an unknown id is the handle read's NotFound and touches nothing.
// Errors: "failed to get handles: {display}".
TextResult<WordCounts> project_words(std::string_view project_id, std::ostream& err);

}  // namespace tolvane::autocomplete
