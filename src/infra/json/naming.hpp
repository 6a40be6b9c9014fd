#pragma once
// Wire names derived from declared names, and the names of C++ types as
// messages show them ("struct Project").

#include <string>
#include <string_view>

#include "infra/json/options.hpp"

namespace tolvane::json {

// `project_id` -> `projectId`.
std::string camel_case_key(std::string_view snake_case);
// `ReauthRequired` under a rule: "reauth_required", "reauth-required", ...
std::string rename_variant(std::string_view upper_camel_case, Rename rule);

namespace detail {

template <class T>
constexpr std::string_view pretty_function() {
    return __PRETTY_FUNCTION__;
}

}  // namespace detail

// The unqualified name of T: "Project" for tolvane::project::Project.
template <class T>
constexpr std::string_view type_name() {
    std::string_view text = detail::pretty_function<T>();
    std::string_view marker = "T = ";
    std::size_t begin = text.find(marker) + marker.size();
    std::size_t end = text.find_first_of(";]", begin);
    std::string_view full = text.substr(begin, end - begin);
    std::size_t depth = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') last = i + 2;
    }
    return full.substr(last);
}

}  // namespace tolvane::json
