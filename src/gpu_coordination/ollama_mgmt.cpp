/*
 * Builds an address from root and route, sends one request through the given client and turns the
 * outcome into a value or a worded error. Every exchange goes through answer_of(), which settles
 * transport failure, status and JSON parsing in that order, so the public functions only interpret
 * a body that parsed under a 2xx status. TRY hands an error straight back to their caller. The
 * residency split sends nothing; it sorts a listing fetched earlier.
 */
#include "gpu_coordination/ollama_mgmt.hpp"

#include <fmt/format.h>

#include <boost/describe/class.hpp>
#include <nlohmann/json.hpp>

#include "gpu_coordination/model_state_word.hpp"
#include "gpu_coordination/user_info.hpp"
#include "infra/json/codec.hpp"
#include "infra/result.hpp"

namespace tolvane::gpu_coordination {
namespace {

// The unload body; members in the byte order the dialect's strictest servers compare.
struct UnloadBody {
    // A zero keep-alive with no messages is the dialect's way of asking for an unload without
    // generating anything.
    int keep_alive = 0;
    std::vector<std::string> messages;
    std::string model;
};
BOOST_DESCRIBE_STRUCT(UnloadBody, (), (keep_alive, messages, model))

using Failure = std::unexpected<http::HttpError>;

// User information is cut out first, so it reaches neither the request nor an error text that
// quotes the address. All trailing slashes go, so the route must bring its own leading one.
std::string management_url(std::string_view root, std::string_view route) {
    std::string url = strip_user_info(root);
    while (url.ends_with('/')) url.pop_back();
    return url + std::string(route);
}

Failure failure(http::HttpErrorKind kind, std::string message, int answered_status) {
    return Failure(http::HttpError{kind, std::move(message), answered_status});
}

enum class Exchange { Read, Unload };

struct Answer {
    int status = 0;
    nlohmann::json body;
};

// The parsed answer of a 2xx status; every failure worded as the header says.
ManagementResult<Answer> answer_of(const BoundedClient& client, http::Request request,
                                   Exchange exchange) {
    // Copied before the request is moved into send(), since the error texts below still need it.
    const std::string url = request.url;
    auto sent = client.send(std::move(request));
    if (!sent) {
        http::HttpError error = std::move(sent.error());
        // Only the unload's time-out gets its own wording; a read that times out takes the general
        // branch. Both replace just the message, so the error's kind and answered status survive.
        // The limit counts milliseconds: 120000 / 1000 prints 120.
        if (exchange == Exchange::Unload && error.kind == http::HttpErrorKind::Timeout) {
            error.message =
                fmt::format("{} did not answer within {}s — the backend may be mid-swap.", url,
                            UNLOAD_LIMITS.overall.count() / 1000);
        } else {
            error.message = fmt::format("could not reach {}: {}", url, error.message);
        }
        return Failure(std::move(error));
    }
    if (!sent->is_success()) {
        return failure(http::HttpErrorKind::Other,
                       fmt::format("{} answered {}", url, sent->status_text()), sent->status);
    }
    auto parsed = json::parse(sent->body);
    if (!parsed) {
        // Carries the 2xx status along, which tells a garbled answer from no answer at all, where
        // the status is 0.
        return failure(http::HttpErrorKind::Other,
                       fmt::format("{} did not return JSON: {}", url, parsed.error().display()),
                       sent->status);
    }
    return Answer{.status = sent->status, .body = std::move(*parsed)};
}

ManagementResult<Answer> read(const BoundedClient& client, std::string_view root,
                              std::string_view route) {
    return answer_of(client, {.url = management_url(root, route)}, Exchange::Read);
}

}  // namespace

BoundedClient build_unload_client(ClientLimits limits) {
    return BoundedClient(limits);
}

ManagementResult<std::string> fetch_version(const BoundedClient& client, std::string_view root) {
    const Answer answer = TRY(read(client, root, "/api/version"));
    std::optional<std::string> version = read_version(answer.body);
    if (!version) {
        // The status here is a 2xx one, so is_missing_route() does not take a versionless answer
        // for a missing route.
        return failure(
            http::HttpErrorKind::Other,
            fmt::format("{} returned no version field", management_url(root, "/api/version")),
            answer.status);
    }
    return std::move(*version);
}

ManagementResult<WakeSizeCatalogue> fetch_wake_sizes(const BoundedClient& client,
                                                     std::string_view root) {
    return read_wake_sizes(TRY(read(client, root, "/api/tags")).body);
}

ManagementResult<std::vector<LoadedModel>> list_loaded_models(const BoundedClient& client,
                                                              std::string_view root) {
    return read_loaded_models(TRY(read(client, root, "/api/ps")).body);
}

ManagementResult<bool> request_unload(const BoundedClient& client, std::string_view root,
                                      std::string_view model) {
    http::Request request{.method = http::Method::Post,
                          .url = management_url(root, "/api/chat"),
                          .headers = {{"Content-Type", "application/json"}},
                          .body = json::to_text(UnloadBody{.model = std::string(model)})};
    return confirms_unload(TRY(answer_of(client, std::move(request), Exchange::Unload)).body);
}

bool is_missing_route(const http::HttpError& error) {
    return error.answered_status == 404 || error.answered_status == 405;
}

ResidencySplit split_by_residency(std::vector<LoadedModel> models) {
    ResidencySplit split;
    for (LoadedModel& model : models) {
        // An unknown word classifies as none, which is unequal to No, so such a model is
        // attempted.
        const bool idle_on_card =
            model.state && classify_model_state_word(*model.state) == Residency::No;
        (idle_on_card ? split.skipped : split.to_attempt).push_back(std::move(model));
    }
    return split;
}

}  // namespace tolvane::gpu_coordination
