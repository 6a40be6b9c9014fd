#include "gpu_coordination/probe.hpp"

#include <fmt/format.h>

#include "gpu_coordination/host_key.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"
#include "gpu_coordination/user_info.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view LOG_TARGET = "gpu";

// The probe found the Ollama dialect at `root`; what else it learns there is optional.
BackendCapabilities ollama_dialect(const BoundedClient& client, const std::string& root,
                                   std::string version, Clock::Instant started) {
    BackendCapabilities record{.kind = BackendKind::OllamaDialect,
                               .has_status = true,
                               .has_unload = true,
                               .version = std::move(version),
                               .management_root = root,
                               .host_key = host_key(root),
                               .probed_at = started};
    auto catalogue = fetch_wake_sizes(client, root);
    if (catalogue) {
        record.wake_sizes = std::move(*catalogue);
    } else {
        log::write(log::Level::Debug, LOG_TARGET,
                   "no wake-size catalogue here — the chat rule will fall back to its "
                   "unknown-need behavior",
                   {{"root", root}, {"error", catalogue.error().message}});
    }
    return record;
}

BackendCapabilities openai_compatible(const BoundedClient& client, std::optional<std::string> root,
                                      std::string_view base_url,
                                      const std::optional<std::string>& api_key,
                                      Clock::Instant started) {
    std::string url = strip_user_info(base_url);
    while (url.ends_with('/')) url.pop_back();
    url += "/models";
    http::Request request{.url = url};
    if (api_key && !api_key->empty())
        request.headers.push_back({"Authorization", "Bearer " + *api_key});
    const auto sent = client.send(std::move(request));
    std::optional<std::string> error;
    if (!sent) {
        error = describe_probe_error(url, sent.error());
    } else if (!sent->is_success()) {
        error = fmt::format("{} answered {}", url, sent->status_text());
    }
    BackendCapabilities record = error ? BackendCapabilities::unreachable(std::move(error), started)
                                       : BackendCapabilities{.kind = BackendKind::Opaque,
                                                             .management_root = std::move(root),
                                                             .probed_at = started};
    record.host_key = host_key(base_url);
    return record;
}

}  // namespace

BoundedClient build_probe_client(ClientLimits limits) {
    return BoundedClient(limits);
}

std::string describe_probe_error(std::string_view url, const http::HttpError& error) {
    switch (error.kind) {
        case http::HttpErrorKind::Timeout:
            return fmt::format("No response from {} within {}s.", url,
                               PROBE_LIMITS.overall.count() / 1000);
        case http::HttpErrorKind::Connect:
            return fmt::format("Could not reach {}.", url);
        default:
            return fmt::format("Probe of {} failed: {}", url, error.message);
    }
}

BackendCapabilities probe_backend(const BoundedClient& client,
                                  const std::optional<std::string>& management_root,
                                  std::string_view base_url,
                                  const std::optional<std::string>& api_key, const Clock& clock) {
    const Clock::Instant started = clock.monotonic_now();
    std::optional<std::string> root;
    if (management_root) root = strip_user_info(*management_root);
    if (root) {
        auto version = fetch_version(client, *root);
        if (version) return ollama_dialect(client, *root, std::move(*version), started);
        log::write(log::Level::Debug, LOG_TARGET,
                   "no Ollama native API here — falling back to the OpenAI probe",
                   {{"root", *root}, {"error", version.error().message}});
    }
    return openai_compatible(client, std::move(root), base_url, api_key, started);
}

}  // namespace tolvane::gpu_coordination
