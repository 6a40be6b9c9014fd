#pragma once
// The model store's messages on the wire: the batch presign request and the
// presign answers. Described once for the JSON codec.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

struct BatchPresignBody {
    std::vector<std::string> files;
};
BOOST_DESCRIBE_STRUCT(BatchPresignBody, (), (files))

struct PresignAnswer {
    std::string url;
    std::int64_t expires_at = 0;
    // Lowercase hex of the file's SHA-256, given only when the store knows it.
    std::optional<std::string> sha256;
};
BOOST_DESCRIBE_STRUCT(PresignAnswer, (), (url, expires_at, sha256))
constexpr auto json_record(std::type_identity<PresignAnswer>) {
    return json::record({}, json::field("sha256", json::Flag::SkipIfAbsent));
}

struct BatchPresignAnswer {
    std::vector<PresignAnswer> urls;
};
BOOST_DESCRIBE_STRUCT(BatchPresignAnswer, (), (urls))

}  // namespace tolvane::standins::cloud
