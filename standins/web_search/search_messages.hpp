#pragma once
// What the search route answers, as the search service words it: the
// results under "web", and the refusal of a missing or wrong key.

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace tolvane::standins::web_search {

struct PageResult {
    std::string title;
    std::string url;
    std::string description;
};
BOOST_DESCRIBE_STRUCT(PageResult, (), (title, url, description))

struct QueryEcho {
    std::string original;
};
BOOST_DESCRIBE_STRUCT(QueryEcho, (), (original))

struct WebResults {
    std::string type = "search";
    std::vector<PageResult> results;
};
BOOST_DESCRIBE_STRUCT(WebResults, (), (type, results))

struct SearchAnswer {
    std::string type = "search";
    QueryEcho query;
    WebResults web;
};
BOOST_DESCRIBE_STRUCT(SearchAnswer, (), (type, query, web))

struct RefusalDetail {
    int status = 401;
    std::string code = "SUBSCRIPTION_TOKEN_INVALID";
    std::string detail = "The provided subscription token is invalid.";
};
BOOST_DESCRIBE_STRUCT(RefusalDetail, (), (status, code, detail))

struct RefusalAnswer {
    std::string type = "ErrorResponse";
    RefusalDetail error;
};
BOOST_DESCRIBE_STRUCT(RefusalAnswer, (), (type, error))

}  // namespace tolvane::standins::web_search
