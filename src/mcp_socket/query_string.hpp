#pragma once
// The query of a GET route read into its record by the form-urlencoded rules:
// pairs split at "&", name and value at the first "=", "+" is a space,
// percent escapes decoded. Names match byte for byte; unknown names are
// skipped; a known name given twice refuses the query. Values are texts; a
// boolean takes exactly "true" or "false".
//
// Never throws; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

namespace tolvane::mcp_socket {

// The decoded pairs in query order.
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline bool read_query_value(std::string_view text, std::string& out) {
    out = std::string(text);
    return true;
}

inline bool read_query_value(std::string_view text, bool& out) {
    if (text == "true")
        out = true;
    else if (text == "false")
        out = false;
    else
        return false;
    return true;
}

}  // namespace detail

// Members of type std::string and bool are required, std::optional members optional.
template <class T>
std::optional<T> decode_query(std::string_view query) {
    const auto pairs = parse_query(query);
    T record{};
    bool ok = true;
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        if (!ok) return;
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto& pair : pairs) {
            if (pair.first != member.name) continue;
            if (found != nullptr) {
                ok = false;
                return;
            }
            found = &pair;
        }
        auto& field = record.*member.pointer;
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (detail::IsOptional<Field>::value) {
            if (found == nullptr) return;
            typename Field::value_type value{};
            ok = detail::read_query_value(found->second, value);
            field = std::move(value);
        } else {
            ok = found != nullptr && detail::read_query_value(found->second, field);
        }
    });
    if (!ok) return std::nullopt;
    return record;
}

}  // namespace tolvane::mcp_socket
