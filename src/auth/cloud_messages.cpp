#include "auth/cloud_messages.hpp"

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"

namespace tolvane::auth {

std::expected<CloudAuthResponse, JsonError> read_auth_response(std::string_view body) {
    return json::from_text<CloudAuthResponse>(body);
}

std::expected<MeResponse, JsonError> read_me_response(std::string_view body) {
    return json::from_text<MeResponse>(body);
}

std::optional<CloudErrorResponse> read_error_response(std::string_view body) {
    // The codec also reads records from arrays; an error body is an object or nothing.
    auto value = json::parse(body);
    if (!value || !value->is_object()) return std::nullopt;
    if (auto nested = json::from_value<NestedCloudError>(*value)) return *nested;
    if (auto flat = json::from_value<FlatCloudError>(*value)) return *flat;
    return std::nullopt;
}

std::string cloud_error_message(const CloudErrorResponse& response) {
    constexpr std::string_view UNKNOWN = "Unknown server error";
    if (const auto* nested = std::get_if<NestedCloudError>(&response)) {
        return nested->error.message.value_or(std::string(UNKNOWN));
    }
    const auto& flat = std::get<FlatCloudError>(response);
    if (flat.message) return *flat.message;
    return flat.error.value_or(std::string(UNKNOWN));
}

std::string refusal_message(std::string_view body, std::string_view fallback) {
    if (auto response = read_error_response(body)) return cloud_error_message(*response);
    return std::string(fallback);
}

TextResult<std::variant<CloudAuthResponse, SessionlessRegistration>> read_registration_answer(
    std::string_view body) {
    auto value = json::parse(body);
    if (!value) return std::unexpected("Failed to parse response: " + value.error().display());
    if (value->is_object() && !value->contains("accessToken")) {
        auto success = value->find("success");
        if (success != value->end() && success->is_boolean() && success->get<bool>()) {
            auto message = value->find("message");
            if (message != value->end() && message->is_string()) {
                return SessionlessRegistration{message->get<std::string>()};
            }
            return SessionlessRegistration{"Registration successful. Please log in."};
        }
    }
    auto answer = read_auth_response(body);
    if (!answer)
        return std::unexpected("Failed to parse auth response: " + answer.error().display());
    return std::move(*answer);
}

}  // namespace tolvane::auth
