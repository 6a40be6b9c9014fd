/*
 * Decides whether a signed manifest names a newer version, and runs checks and installs on
 * background threads. find_update works in a fixed order: fetch the manifest and its signature,
 * verify, parse, compare versions, look up the platform; the first step that fails ends it.
 * check_for_update runs it on the caller's thread and keeps nothing, while Updater::check runs it
 * in a job and stores the result in m_offer. download_and_install acts on that stored offer alone,
 * so a check must have succeeded first. m_mutex guards m_offer and m_jobs, and m_installing admits
 * one install at a time.
 */
#include "shell/updater.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "shell/update_signature.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;

// The pre-release identifiers are views into the parsed text, so a Version must not outlive that
// text. "v1.2.3-beta.1" gives core {1, 2, 3} and pre_release {"beta", "1"}; an empty pre_release
// marks a full release.
struct Version {
    std::array<unsigned long long, 3> core{};
    std::vector<std::string_view> pre_release;
};

// The whole text must be decimal digits: "0" and "10" pass, while "", "01", "1a" and a value too
// large for the type give nullopt.
std::optional<unsigned long long> number_of(std::string_view text) {
    unsigned long long value = 0;
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty pieces are kept so that callers can refuse them: "1..2" gives "1", "" and "2", and an
// empty text gives one empty piece. The pieces point into the caller's characters.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::optional<Version> parse_version(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    // This cut comes before the search for a dash because build metadata may hold dashes itself:
    // "1.2.3+a-b" becomes "1.2.3" and not a pre-release.
    text = text.substr(0, text.find('+'));  // build metadata does not order
    Version version;
    // The first dash alone separates; later ones belong to the identifiers, so "1.0.0-rc-1.2"
    // gives "rc-1" and "2".
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        version.pre_release = split(text.substr(dash + 1), '.');
        // Refuses "1.2.3-" and "1.2.3-a..b", which leave an empty identifier.
        if (std::ranges::any_of(version.pre_release, &std::string_view::empty)) return std::nullopt;
        text = text.substr(0, dash);
    }
    const std::vector<std::string_view> core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<unsigned long long> part = number_of(core[i]);
        if (!part) return std::nullopt;
        version.core[i] = *part;
    }
    return version;
}

// Two numbers compare by value, so "10" comes after "2", which a text comparison would turn round.
// Two texts compare by their bytes, which puts "Beta" before "alpha".
std::strong_ordering compare_identifiers(std::string_view left, std::string_view right) {
    const std::optional<unsigned long long> a = number_of(left);
    const std::optional<unsigned long long> b = number_of(right);
    if (a && b) return *a <=> *b;
    if (a) return std::strong_ordering::less;  // numeric identifiers come first
    if (b) return std::strong_ordering::greater;
    return left.compare(right) <=> 0;
}

std::strong_ordering compare(const Version& left, const Version& right) {
    // The arrays compare element by element from the left, so {1, 10, 0} is above {1, 9, 9}; the
    // pre-release matters only when all three numbers are equal.
    if (auto order = left.core <=> right.core; order != 0) return order;
    // A pre-release comes before its release.
    if (left.pre_release.empty() != right.pre_release.empty()) {
        return left.pre_release.empty() ? std::strong_ordering::greater
                                        : std::strong_ordering::less;
    }
    const std::size_t common = std::min(left.pre_release.size(), right.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto order = compare_identifiers(left.pre_release[i], right.pre_release[i]);
            order != 0) {
            return order;
        }
    }
    // With all shared identifiers equal, the longer list is the later version: 1.0.0-beta (one
    // identifier) is below 1.0.0-beta.1 (two).
    return left.pre_release.size() <=> right.pre_release.size();
}

TextResult<std::string> fetch(const http::HttpClient& client, const std::string& url,
                              std::chrono::milliseconds timeout) {
    http::Request request;
    request.url = url;
    request.timeout = timeout;
    // Connecting may not take longer than the whole request is allowed: a 10 s connect limit under
    // a 5 s timeout becomes 5 s.
    request.connect_timeout = std::min(request.connect_timeout, timeout);
    http::HttpResult<http::Response> response = client.send(request);
    if (!response) {
        return std::unexpected(fmt::format("update request failed: {}", response.error().message));
    }
    // An error status can come with a body of its own, such as an error page; stopping here keeps
    // that body from being taken for a manifest or a signature.
    if (!response->is_success()) {
        return std::unexpected(
            fmt::format("update server error: {} for {}", response->status_text(), url));
    }
    return std::move(response->body);
}

// A missing key, a null and a value of another type all count as absent. The contains test must
// come first, because operator[] on a const json needs the key to exist.
std::optional<std::string> optional_text(const json& manifest, const char* key) {
    if (!manifest.contains(key) || !manifest[key].is_string()) return std::nullopt;
    return manifest[key].get<std::string>();
}

json or_null(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// A newer version that is not offered for this machine's platform.
Rejection not_offered(std::string text) {
    return Rejection::unavailable(std::move(text), "update_platform");
}

}  // namespace

UpdaterSettings UpdaterSettings::configured(const context::AppContext& app) {
    const context::PluginSettings& plugins = app.configuration.plugins;
    const auto found = plugins.find(std::string(context::UPDATER_PLUGIN));
    // Having no updater entry is quiet, while an entry that cannot be used is logged below. Both
    // give default settings, whose empty endpoint find_update turns into an error.
    if (found == plugins.end()) return {};
    auto config = tolvane::json::from_value<context::UpdaterPluginConfig>(found->second);
    if (!config || config->endpoints.empty()) {
        log::error("updater", "the updater settings are unusable");
        return {};
    }
    // Further endpoints in the list are not tried. The fields not named here keep their defaults,
    // such as the 30 second timeout.
    return UpdaterSettings{.endpoint = config->endpoints.front(), .pubkey = config->pubkey};
}

std::optional<std::strong_ordering> compare_versions(std::string_view left,
                                                     std::string_view right) {
    const std::optional<Version> a = parse_version(left);
    const std::optional<Version> b = parse_version(right);
    if (!a || !b) return std::nullopt;
    return compare(*a, *b);
}

KindedResult<std::optional<FoundUpdate>> find_update(const http::HttpClient& client,
                                                     const UpdaterSettings& settings,
                                                     std::string_view current_version,
                                                     const std::optional<std::string>& target) {
    if (settings.endpoint.empty()) {
        return std::unexpected(std::string("no update endpoint is configured"));
    }
    if (settings.pubkey.empty()) {
        return std::unexpected(std::string("no update verification key is configured"));
    }
    TextResult<std::string> manifest_text = fetch(client, settings.endpoint, settings.timeout);
    if (!manifest_text) return std::unexpected(manifest_text.error());
    TextResult<std::string> signature = fetch(client, settings.endpoint + ".sig", settings.timeout);
    if (!signature) return std::unexpected(signature.error());
    // The check covers the text exactly as received, so it must run before parsing; bytes that do
    // not verify never reach the JSON parser or the version comparison.
    if (auto verified = verify_minisign(settings.pubkey, *signature, *manifest_text); !verified) {
        return std::unexpected(
            fmt::format("the update manifest was refused: {}", verified.error()));
    }

    // With exceptions switched off, malformed text gives a discarded value. That is not an object
    // either, so the next test catches both cases.
    const json manifest = json::parse(*manifest_text, nullptr, false);
    if (!manifest.is_object()) {
        return std::unexpected(std::string("the update manifest is not a JSON object"));
    }
    const std::optional<std::string> version = optional_text(manifest, "version");
    if (!version) {
        return std::unexpected(std::string("the update manifest has no `version`"));
    }
    const std::optional<std::strong_ordering> order = compare_versions(*version, current_version);
    if (!order) {
        return std::unexpected(
            fmt::format("the update manifest's version `{}` is not a semantic version", *version));
    }
    // Equal and older versions end here, before the platform lookup, so a machine that is up to
    // date gets no error about a platform the manifest leaves out. A running 1.2.3-beta.1 does see
    // 1.2.3 as newer.
    if (*order != std::strong_ordering::greater) return std::nullopt;

    const bool listed = manifest.contains("platforms") && manifest["platforms"].is_object();
    if (target) {
        if (!listed || !manifest["platforms"].contains(*target)) {
            return std::unexpected(not_offered(fmt::format(
                "the platform `{}` was not found in the update manifest's `platforms`", *target)));
        }
    } else if (!listed || !manifest["platforms"].contains(DEFAULT_UPDATE_TARGET)) {
        return std::unexpected(not_offered(fmt::format(
            "none of the fallback platforms [`{}`] were found in the update manifest's `platforms`",
            DEFAULT_UPDATE_TARGET)));
    }
    const std::string chosen = target ? *target : std::string(DEFAULT_UPDATE_TARGET);
    // This const lookup relies on the tests above having found the key. The reference points into
    // manifest, which stays alive until the return.
    const json& entry = manifest["platforms"][chosen];
    const json offer{{"version", *version},
                     {"body", or_null(optional_text(manifest, "notes"))},
                     {"date", or_null(optional_text(manifest, "pub_date"))},
                     {"rawJson", manifest}};
    // The replace handler puts a replacement character where a string is not valid UTF-8, instead
    // of throwing. A platform entry without a url or signature does not fail the check; those
    // fields of the offer just stay empty.
    return FoundUpdate{
        .answer_json = offer.dump(-1, ' ', false, json::error_handler_t::replace),
        .offer = UpdateOffer{
            .version = *version,
            .target = chosen,
            .url = entry.is_object() ? optional_text(entry, "url") : std::nullopt,
            .signature = entry.is_object() ? optional_text(entry, "signature") : std::nullopt}};
}

CommandReply check_for_update(const http::HttpClient& client, const UpdaterSettings& settings,
                              std::string_view current_version,
                              const std::optional<std::string>& target) {
    KindedResult<std::optional<FoundUpdate>> found =
        find_update(client, settings, current_version, target);
    if (!found) return std::unexpected(std::move(found.error()));
    // The outer result was tested above; this tests the inner optional, which is empty when
    // nothing newer was found.
    return *found ? std::move((*found)->answer_json) : std::string("null");
}

Updater::Updater(UpdaterSettings settings, std::string current_version)
    : m_settings(std::move(settings)), m_current_version(std::move(current_version)) {}

Updater::~Updater() {
    std::vector<Job> jobs;
    {
        // The jobs are moved out under the lock but joined after it is released: a check still
        // running needs m_mutex to store its offer, and joining while holding it would deadlock.
        // Joining in the body also keeps the members alive for as long as jobs use them.
        std::lock_guard lock(m_mutex);
        jobs = std::move(m_jobs);
    }
    jobs.clear();  // asks each to stop, then joins
}

// The job must not let an exception escape, since that would end the process through
// std::terminate.
void Updater::start(std::function<void(std::stop_token)> job) {
    std::lock_guard lock(m_mutex);
    // Erasing a Job joins its thread. That is brief even under the lock, because done is set after
    // the job has returned, and a job that itself calls start is not yet done and so never joins
    // itself.
    std::erase_if(m_jobs, [](const Job& finished) { return finished.done->load(); });
    // The flag is shared because the thread writes it while the Job holding it may move within the
    // vector.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([done, job = std::move(job)](std::stop_token stop) {
        job(std::move(stop));
        done->store(true);
    });
    m_jobs.push_back(Job{std::move(done), std::move(thread)});
}

void Updater::check(std::optional<std::string> target, UpdaterReply reply) {
    start([this, target = std::move(target), reply = std::move(reply)](std::stop_token) {
        KindedResult<std::optional<FoundUpdate>> found =
            find_update(m_client, m_settings, m_current_version, target);
        // A failed check leaves m_offer as it was, so an earlier offer can still be installed; a
        // successful check that finds nothing newer clears it.
        if (!found) {
            log::warn("updater", "update check failed: {}", found.error().message);
            reply(std::unexpected(std::move(found.error())));
            return;
        }
        std::string answer = *found ? std::move((*found)->answer_json) : std::string("null");
        {
            // The offer is stored before the reply, so a caller that reacts by asking for the
            // install finds it. The lock ends before the reply, which may call back into the
            // Updater and take it again.
            std::lock_guard lock(m_mutex);
            m_offer =
                *found ? std::optional<UpdateOffer>(std::move((*found)->offer)) : std::nullopt;
        }
        reply(std::move(answer));
    });
}

void Updater::download_and_install(std::string version, DownloadListener on_event,
                                   UpdaterReply reply) {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(m_mutex);
        // A copy is taken so that a later check can replace m_offer without touching this install.
        offer = m_offer;
    }
    // The texts must match exactly: "v1.2.3" does not match an offer of "1.2.3", though
    // compare_versions calls them equal. This refusal and the next one reply on the caller's
    // thread, before the function returns.
    if (!offer || offer->version != version) {
        reply(std::unexpected(
            fmt::format("update {} is not on offer; check for updates again", version)));
        return;
    }
    // Testing and setting in one atomic step means that of two simultaneous calls only one gets
    // past.
    if (m_installing.exchange(true)) {
        reply(std::unexpected(std::string("an update is already being installed")));
        return;
    }
    start([this, offer = std::move(*offer), on_event = std::move(on_event),
           reply = std::move(reply)](std::stop_token stop) {
        TextResult<void> installed = install_update(m_client, m_settings, offer, on_event, stop);
        // Cleared before either reply, so that a caller told of the outcome can start another
        // install at once.
        m_installing.store(false);
        if (!installed) {
            log::warn("updater", "installing update {} failed: {}", offer.version,
                      installed.error());
            reply(std::unexpected(std::move(installed.error())));
            return;
        }
        reply(std::string("null"));
    });
}

}  // namespace tolvane::shell
