#pragma once
// Reading text from a peer whose strings are JavaScript's: such a string may
// hold half of a surrogate pair, which the codec refuses everywhere else
// ("lone leading surrogate in hex escape").

#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "infra/json_error.hpp"

namespace tolvane::json {

// How the text reader reads a \u escape of a surrogate without its partner.
enum class LoneSurrogates { Refuse, Replace };

// As json::parse, but a lone surrogate reads as U+FFFD; a whole pair is still
// one character and every other error is the same.
std::expected<nlohmann::json, JsonError> parse_replacing_lone_surrogates(std::string_view text);

}  // namespace tolvane::json
