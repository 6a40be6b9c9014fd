/*
 * Registers the management routes the mode serves, each wrapped in a check that turns away
 * credentials before its handler runs. The listings are built afresh from the shared model state
 * on each request, so an unload shows in the next listing of resident models. The unload handler
 * writes to the logs before it answers, which lets a test see refused requests too.
 */
#include "chat_host/management_routes.hpp"

#include <algorithm>
#include <cctype>

#include "chat_host/chat_messages.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/time_format.hpp"

namespace tolvane::standins::chat_host {

namespace {

template <class Record>
StandinReply json_reply(const Record& record, int status = 200) {
    return StandinReply::json(status, json::to_text(record));
}

StandinReply error_reply(int status, std::string message) {
    return json_reply(ErrorAnswer{std::move(message)}, status);
}

// Hashes the name alone, so a model has the same digest in both listings.
std::string digest_of(const std::string& name) {
    return crypto::lower_hex(crypto::digest_bytes(crypto::sha256(name)));
}

// The media type without its parameters, compared without regard to case.
bool is_json_content(const StandinRequest& request) {
    std::string type(request.header("Content-Type").value_or(""));
    // "Application/JSON ; charset=utf-8" is cut to "Application/JSON ", loses its trailing space
    // and is lowered to "application/json". Without a ';' the whole value is kept, and a missing
    // header ends as a mismatch.
    type = type.substr(0, type.find(';'));
    while (type.ends_with(' ')) type.pop_back();
    // The parameter is unsigned char because std::tolower is undefined for negative char values
    // other than EOF.
    std::ranges::transform(type, type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type == "application/json";
}

// Wraps a handler so that the header's mere presence refuses the request, whatever its value. The
// handler is then not called, so an unload sent with credentials leaves a misuse entry but none in
// the unload log.
RouteTable::Handler without_credentials(std::shared_ptr<MisuseLog> misuses,
                                        RouteTable::Handler handler) {
    return [misuses = std::move(misuses),
            handler = std::move(handler)](const StandinRequest& request) {
        if (request.header("Authorization")) {
            misuses->record({MisuseKind::CredentialSent, request.method, request.path});
            return error_reply(400, "management requests carry no credentials");
        }
        return handler(request);
    };
}

TagsAnswer tags_of(const ChatModels& models, const std::string& modified_at) {
    TagsAnswer answer;
    for (const InstalledModel& model : models.installed()) {
        // Left unset for a stock host; a model-swapping host reports the configured number as it
        // is, including 0.
        std::optional<std::uint64_t> wake;
        if (models.dialect() == Dialect::ModelSwapping) wake = model.wake_bytes;
        answer.models.push_back(
            {model.name, model.name, modified_at, model.size_bytes, digest_of(model.name), wake});
    }
    return answer;
}

PsAnswer ps_of(const ChatModels& models) {
    const bool swapping = models.dialect() == Dialect::ModelSwapping;
    PsAnswer answer;
    for (const ResidentModel& model : models.resident()) {
        const InstalledModel* installed = models.find_installed(model.name);
        // A model put on the card by place() need not be installed; its share of the card then
        // stands in for the file size.
        PsEntry entry{model.name,
                      model.name,
                      installed ? installed->size_bytes : model.vram_bytes,
                      digest_of(model.name),
                      rfc3339_utc(model.expires_at),
                      model.vram_bytes};
        if (swapping) {
            entry.state = model.state;
            if (installed) entry.wake_vram_bytes = installed->wake_bytes;
            entry.in_flight = model.in_flight;
        }
        answer.models.push_back(std::move(entry));
    }
    return answer;
}

StandinReply answer_unload(const ManagementParts& parts, const StandinRequest& request) {
    auto body = json::from_text<ChatRequest>(request.body);
    // Stays empty when the body cannot be parsed or names no model, and is logged that way.
    const std::string model = body && body->model ? *body->model : std::string();
    // Parsing only finds the name; the body must then equal the text rebuilt from it. The same
    // JSON with a space added or its keys reordered parses well but is not exact.
    const bool exact =
        body && body->model && request.body == unload_body(model) && is_json_content(request);
    // Recorded ahead of both refusals, so inexact bodies and unknown models appear in the log as
    // well.
    parts.unloads->record({model, request.body, exact});
    if (!exact) {
        parts.misuses->record({MisuseKind::InexactUnloadBody, request.method, request.path});
        return error_reply(400, "this host takes only the unload " + unload_body("<name>") +
                                    " as application/json");
    }
    if (!parts.models->unload(model)) return error_reply(404, "model '" + model + "' not found");
    return json_reply(
        UnloadAnswer{model, rfc3339_utc(parts.clock->now()), {"assistant", ""}, "unload", true});
}

}  // namespace

void add_management_routes(RouteTable& routes, const std::string& prefix, ChatHostMode mode,
                           const ManagementParts& parts) {
    // Routes the mode leaves out are never registered. The lambda holds references to the
    // arguments, but it is used only during this call.
    auto add = [&](const ChatRoute& route, RouteTable::Handler handler) {
        if (!serves(mode, route)) return;
        routes.add(std::string(route.method), prefix + std::string(route.path),
                   without_credentials(parts.misuses, std::move(handler)));
    };
    add(VERSION_ROUTE, [](const StandinRequest&) {
        return json_reply(VersionAnswer{std::string(STANDIN_CHAT_HOST_VERSION)});
    });
    // The modification time is taken once, at registration, so repeated listings agree on it.
    add(TAGS_ROUTE,
        [models = parts.models, modified_at = rfc3339_utc(parts.clock->now())](
            const StandinRequest&) { return json_reply(tags_of(*models, modified_at)); });
    add(PS_ROUTE,
        [models = parts.models](const StandinRequest&) { return json_reply(ps_of(*models)); });
    // Copies the parts, so the handler shares ownership of the models and logs; the clock is a
    // plain pointer and must outlive the routes.
    add(UNLOAD_ROUTE,
        [parts](const StandinRequest& request) { return answer_unload(parts, request); });
}

}  // namespace tolvane::standins::chat_host
