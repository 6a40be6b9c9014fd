#pragma once
// One web search: GET on the search service's "/res/v1/web/search" with the
// query and the number of results asked for, the key in the header the
// service reads (X-Subscription-Token) and as a bearer token, under the
// configuration's time limit. The results keep the service's order and are
// not cut to the number asked for.
//
// Errors (texts, nothing retried): "Brave Search request failed: {}" (no
// answer: the connection, TLS or the time limit), "Invalid Brave API key"
// (401), "Brave Search rate limit exceeded" (429), "Brave Search error {status
// and reason}: {body}" (any other status outside 200..299), "Failed to parse
// Brave response: {}" (a body that is not the expected JSON). web_search adds
// the key store's errors and "No Brave API key configured. Add one in
// Settings." when no key is stored. No text carries the key.
// Threads: any; blocks for the whole exchange (run it off the main thread).

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "auth/secret_text.hpp"
#include "chat_records/web_result.hpp"
#include "infra/paths.hpp"
#include "infra/result.hpp"
#include "research/web_search_config.hpp"

namespace tolvane::research {

inline constexpr std::string_view WEB_SEARCH_PATH = "/res/v1/web/search";
// What the command asks for when the interface names no number.
inline constexpr std::uint64_t DEFAULT_RESULT_COUNT = 5;
// What a chat message with its web toggle on asks for.
inline constexpr std::uint64_t CHAT_RESULT_COUNT = 3;

inline constexpr std::string_view NO_KEY_TEXT = "No Brave API key configured. Add one in Settings.";

// The search with a key already read.
TextResult<std::vector<chat::WebResult>> search_web(const WebSearchConfig& config,
                                                    const auth::SecretText& key,
                                                    std::string_view query, std::uint64_t count);

// Reads the stored key, then searches.
TextResult<std::vector<chat::WebResult>> web_search(
    const WebSearchConfig& config, std::string_view query, std::uint64_t count,
    const std::filesystem::path& app_dir = paths::app_data_dir());

}  // namespace tolvane::research
