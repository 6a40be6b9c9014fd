#pragma once
// The reading rule shared by the structured payloads of library assets:
// every field may be missing and then keeps its initializer's value, so `{}`
// is a valid payload of every kind, and an array may stop after any field.
// Members named in `skip_if_absent` are also left out when written empty.

#include <array>
#include <cstddef>
#include <string_view>

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include "infra/json/options.hpp"

namespace tolvane::promptkit {

template <class T>
consteval auto payload_record(std::string_view skip_if_absent = {}) {
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    json::RecordDescription<boost::mp11::mp_size<Members>::value> out{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members>([&](auto d) {
        std::string_view member = d.name;
        json::Flag flags = json::Flag::Default;
        if (member == skip_if_absent) flags = flags | json::Flag::SkipIfAbsent;
        out.fields[i++] = json::field(member, flags);
    });
    return out;
}

}  // namespace tolvane::promptkit
