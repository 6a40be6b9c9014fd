#pragma once
// One result of `web_search`.

#include <string>

#include <boost/describe/class.hpp>

namespace tolvane::chat {

struct WebResult {
    std::string title;
    std::string url;
    // The search service's description of the page.
    std::string snippet;
};
BOOST_DESCRIBE_STRUCT(WebResult, (), (title, url, snippet))

}  // namespace tolvane::chat
