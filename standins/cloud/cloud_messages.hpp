/*
 * Declares plain aggregates whose described member lists tell the JSON codec what to read and
 * write. Without a casing option a field travels under its C++ name; a json_record overload for
 * the type changes the casing or sets flags on single fields. Those overloads stay in the types'
 * own namespace, where argument-dependent lookup finds them through the argument of
 * std::type_identity.
 */
#pragma once
// The account messages on the wire: the request bodies the application sends
// and the answers and error body the service gives. Described once for the
// JSON codec; the routes never build JSON by hand.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

struct LoginRequest {
    std::string email;
    std::string password;
};
// The list is separate from the struct: a field added above must be added here too, or the
// description leaves it out.
BOOST_DESCRIBE_STRUCT(LoginRequest, (), (email, password))

struct SignupRequest {
    bool agreements_accepted = false;
    std::string email;
    std::string name;
    std::string password;
};
BOOST_DESCRIBE_STRUCT(SignupRequest, (), (agreements_accepted, email, name, password))
constexpr auto json_record(std::type_identity<SignupRequest>) {
    return json::record({}, json::field("name", json::Flag::Default));
}

struct RefreshRequest {
    std::string refresh_token;
};
BOOST_DESCRIBE_STRUCT(RefreshRequest, (), (refresh_token))
constexpr auto json_record(std::type_identity<RefreshRequest>) {
    // Camel casing makes the key refreshToken, whereas the login and signup bodies keep their
    // snake_case names.
    return json::record({.casing = json::Casing::Camel});
}

// Shared by the camelCase token answer and the snake_case current-user answer. Its one-word field
// names read the same in both; a name of two words would not.
struct CloudUserResponse {
    std::string id;
    std::optional<std::string> email;
    std::optional<std::string> name;
};
BOOST_DESCRIBE_STRUCT(CloudUserResponse, (), (id, email, name))

struct CloudDeletionInfo {
    bool pending = true;
    std::string deleted_at;
    std::string purge_after;
};
BOOST_DESCRIBE_STRUCT(CloudDeletionInfo, (), (pending, deleted_at, purge_after))
constexpr auto json_record(std::type_identity<CloudDeletionInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

struct CloudAuthResponse {
    std::string access_token;
    std::string refresh_token;
    std::uint64_t expires_in = 0;
    std::uint64_t expires_at = 0;
    CloudUserResponse user;
    std::optional<CloudDeletionInfo> deletion;
};
BOOST_DESCRIBE_STRUCT(CloudAuthResponse, (),
                      (access_token, refresh_token, expires_in, expires_at, user, deletion))
constexpr auto json_record(std::type_identity<CloudAuthResponse>) {
    return json::record({.casing = json::Casing::Camel});
}

// The current-user answer names its purge date in snake_case, unlike the token answer.
struct MeDeletion {
    bool pending = true;
    std::string purge_after;
};
BOOST_DESCRIBE_STRUCT(MeDeletion, (), (pending, purge_after))

struct MeResponse {
    CloudUserResponse user;
    std::optional<MeDeletion> deletion;
};
BOOST_DESCRIBE_STRUCT(MeResponse, (), (user, deletion))

struct CloudErrorDetail {
    std::string message;
};
BOOST_DESCRIBE_STRUCT(CloudErrorDetail, (), (message))

struct CloudErrorResponse {
    CloudErrorDetail error;
};
BOOST_DESCRIBE_STRUCT(CloudErrorResponse, (), (error))

}  // namespace tolvane::standins::cloud
