/*
 * Asks an endpoint for its models and turns the outcome into either their ids or one sentence for
 * the user. list_endpoint_models checks the address, attaches the key, sends a GET and hands the
 * parsed body to model_ids, while failed_exchange words a failed transfer. The steps stop at the
 * first error, so a bad address or a refused key ends the probe before a connection is made.
 */
#include "model_providers/endpoint_probe.hpp"

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/utf8.hpp"
#include "model_providers/endpoint_url.hpp"

namespace tolvane::model_providers {
namespace {

constexpr std::string_view NO_MODELS =
    "Reached the endpoint, but it returned no models (is this an OpenAI-compatible server?).";

// Skips entries that do not fit instead of failing: {"data":[{"id":"a"},{"id":7},"b"]} yields just
// "a". A listing of another shape yields an empty vector, which the caller reports with NO_MODELS.
std::vector<std::string> model_ids(const nlohmann::json& listing) {
    std::vector<std::string> ids;
    if (!listing.is_object()) return ids;
    const auto data = listing.find("data");
    if (data == listing.end() || !data->is_array()) return ids;
    for (const nlohmann::json& model : *data) {
        if (!model.is_object()) continue;
        const auto id = model.find("id");
        if (id != model.end() && id->is_string()) ids.push_back(id->get<std::string>());
    }
    return ids;
}

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

// An answer whose body then failed: a refusal reads as if its body were
// empty, a success as an unreadable answer.
std::string failed_exchange(const http::HttpError& error) {
    // A zero status means that the failure came before an answer, so the transport error is the
    // whole story.
    if (error.answered_status == 0) return describe_request_error(error);
    if (!is_success(error.answered_status)) {
        return describe_endpoint_status(static_cast<std::uint16_t>(error.answered_status), "");
    }
    return "failed to read endpoint response: " + error.message;
}

}  // namespace

TextResult<std::vector<std::string>> list_endpoint_models(std::string_view base_url,
                                                          const std::optional<std::string>& api_key,
                                                          const ProbeLimits& limits) {
    std::string url = TRY(validate_endpoint_url(base_url));
    while (url.ends_with('/')) url.pop_back();
    url += "/models";
    http::Request request{.method = http::Method::Get, .url = url, .timeout = limits.exchange};
    const auto authorization = TRY(authorization_header(url, api_key, KeyOverPlainHttp::Refuse));
    if (authorization) request.headers.push_back(*authorization);

    const auto response = EndpointClient(limits.connect).send(std::move(request));
    if (!response) return std::unexpected(failed_exchange(response.error()));
    if (!response->is_success()) {
        return std::unexpected(
            describe_endpoint_status(static_cast<std::uint16_t>(response->status), response->body));
    }
    // Bytes that are not UTF-8 are replaced first, so a stray one inside a string does not by
    // itself make the listing unparsable.
    auto listing = json::parse(utf8::to_lossy(response->body));
    if (!listing) {
        return std::unexpected("Endpoint did not return JSON (is it OpenAI-compatible?): " +
                               listing.error().display());
    }
    std::vector<std::string> ids = model_ids(*listing);
    if (ids.empty()) return std::unexpected(std::string(NO_MODELS));
    return ids;
}

}  // namespace tolvane::model_providers
