#pragma once
// The account messages on the wire to the cloud service: the request bodies
// the application sends and the answers and error body it reads. Answers are
// read leniently: keys a message does not name are skipped, null counts as
// absent for an optional field, and a missing required field, a named field
// of the wrong type or a named key given twice makes the whole body
// unreadable. The tokens travel as SecretText so that no message can be
// logged with them.
//
// Errors: the readers answer the JSON reader's JsonError (or nullopt for the
// error body, which callers never show). Threads: any; no I/O here.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>

#include "auth/secret_text.hpp"
#include "infra/json/options.hpp"
#include "infra/json_error.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

// POST /v1/auth/login. Keys in ascending byte order, as the service expects.
struct LoginBody {
    std::string email;
    SecretText password;
};
BOOST_DESCRIBE_STRUCT(LoginBody, (), (email, password))

// POST /v1/auth/signup.
struct SignupBody {
    bool agreements_accepted = false;
    std::string email;
    std::string name;
    SecretText password;
};
BOOST_DESCRIBE_STRUCT(SignupBody, (), (agreements_accepted, email, name, password))

// POST /v1/auth/refresh.
struct RefreshBody {
    SecretText refresh_token;
};
BOOST_DESCRIBE_STRUCT(RefreshBody, (), (refresh_token))

constexpr auto json_record(std::type_identity<RefreshBody>) {
    return json::record({.casing = json::Casing::Camel});
}

// The account inside a token answer and inside the current-user answer.
struct CloudUserResponse {
    std::string id;
    std::optional<std::string> email;
    std::optional<std::string> name;
};
BOOST_DESCRIBE_STRUCT(CloudUserResponse, (), (id, email, name))

using MeUser = CloudUserResponse;

// Present in a token answer when the account is scheduled for deletion.
struct CloudDeletionInfo {
    bool pending = false;
    std::optional<std::string> deleted_at;
    // Copied verbatim, never parsed.
    std::optional<std::string> purge_after;
};
BOOST_DESCRIBE_STRUCT(CloudDeletionInfo, (), (pending, deleted_at, purge_after))

constexpr auto json_record(std::type_identity<CloudDeletionInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// The token answer of sign-in, registration and refresh.
struct CloudAuthResponse {
    SecretText access_token;
    SecretText refresh_token;
    // Read (so it must be there) but never used.
    std::uint64_t expires_in = 0;
    // Unix seconds; the only source of the stored access-token expiry.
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
    bool pending = false;
    std::optional<std::string> purge_after;
};
BOOST_DESCRIBE_STRUCT(MeDeletion, (), (pending, purge_after))

struct MeResponse {
    MeUser user;
    std::optional<MeDeletion> deletion;
};
BOOST_DESCRIBE_STRUCT(MeResponse, (), (user, deletion))

struct CloudErrorDetail {
    std::optional<std::string> message;
};
BOOST_DESCRIBE_STRUCT(CloudErrorDetail, (), (message))

// {"error": {"message": "..."}}
struct NestedCloudError {
    CloudErrorDetail error;
};
BOOST_DESCRIBE_STRUCT(NestedCloudError, (), (error))

// {"error": "...", "message": "..."}, either or both.
struct FlatCloudError {
    std::optional<std::string> error;
    std::optional<std::string> message;
};
BOOST_DESCRIBE_STRUCT(FlatCloudError, (), (error, message))

// The error body of a refused sign-in or registration, the nested shape tried first.
using CloudErrorResponse = std::variant<NestedCloudError, FlatCloudError>;

// A registration that created the account without signing the user in.
struct SessionlessRegistration {
    std::string message;
};

std::expected<CloudAuthResponse, JsonError> read_auth_response(std::string_view body);
std::expected<MeResponse, JsonError> read_me_response(std::string_view body);
// nullopt when the body is no JSON object of either shape.
std::optional<CloudErrorResponse> read_error_response(std::string_view body);

// The user-facing text of an error body: the nested message, else the flat
// message, else the flat error, else "Unknown server error".
std::string cloud_error_message(const CloudErrorResponse& response);

// The text shown for a refused request: the error body's message, or
// `fallback` when the body is not an error body.
std::string refusal_message(std::string_view body, std::string_view fallback);

// A 2xx registration answer: a sessionless creation when "success" is true
// and there is no "accessToken" key at all, else a token answer.
// Errors: "Failed to parse response: {}" (not JSON), "Failed to parse auth
// response: {}" (not a token answer), with the reader's description.
TextResult<std::variant<CloudAuthResponse, SessionlessRegistration>> read_registration_answer(
    std::string_view body);

}  // namespace tolvane::auth
