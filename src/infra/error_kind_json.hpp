#pragma once
// ErrorKind as a field of a record the page reads: the kind's wire name
// ("unavailable", "not_found"), as a failed command's answer carries it, for
// records that answer a failure in a field instead of failing.

#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"
#include "infra/rejection.hpp"

namespace tolvane {

BOOST_DESCRIBE_ENUM(ErrorKind, Io, NotFound, Serialization, InvalidInput, WalkDir, Database,
                    Internal, Refused, Unavailable)

constexpr auto json_enum(std::type_identity<ErrorKind>) {
    return json::enumeration(json::Rename::Snake);
}

}  // namespace tolvane
