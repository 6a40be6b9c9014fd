#pragma once
// The part of the search service's answer that the web search reads; every
// other key is skipped. A missing or null "web" means no results; a result
// without its title, url or description fails the whole answer.

#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace tolvane::research {

struct BraveWebResult {
    std::string title;
    std::string url;
    std::string description;
};
BOOST_DESCRIBE_STRUCT(BraveWebResult, (), (title, url, description))

struct BraveWebResults {
    std::vector<BraveWebResult> results;
};
BOOST_DESCRIBE_STRUCT(BraveWebResults, (), (results))

struct BraveResponse {
    std::optional<BraveWebResults> web;
};
BOOST_DESCRIBE_STRUCT(BraveResponse, (), (web))

}  // namespace tolvane::research
