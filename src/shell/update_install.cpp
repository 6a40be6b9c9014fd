/*
 * Takes an update from offer to installed package in a fixed order: entry checks, installer
 * lookup, private folder, download, signature check, installation. A failing step returns its
 * error text at once, so a later step runs only after the earlier ones succeeded. The download
 * goes to disk chunk by chunk and reports to the listener on the way; download_event_json turns
 * those events into text for the page. The temporary folder lives in install_update's scope, so a
 * return at any later point removes it.
 */
#include "shell/update_install.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "infra/ascii.hpp"
#include "infra/log.hpp"
#include "infra/remove_tree.hpp"
#include "shell/package_installer.hpp"
#include "shell/update_signature.hpp"
#include "shell/updater.hpp"

namespace tolvane::shell {
namespace {

constexpr std::string_view DEB_TARGET_SUFFIX = "-deb";
constexpr std::string_view PACKAGE_FILE_NAME = "update.deb";

// A folder only this user can enter, removed with its contents when dropped.
class PrivateTempDir {
public:
    static TextResult<PrivateTempDir> create() {
        std::error_code error;
        std::filesystem::path root = std::filesystem::temp_directory_path(error);
        if (error) root = "/tmp";
        std::string pattern = (root / "tolvane-update-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
            return std::unexpected(
                fmt::format("could not make a folder for the update: {}", std::strerror(errno)));
        }
        // mkdtemp has replaced the six X in place, so pattern now names the folder it made.
        return PrivateTempDir(pattern);
    }
    // An empty path marks a moved-from object, whose destructor must not remove the folder its
    // successor still uses.
    PrivateTempDir(PrivateTempDir&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    PrivateTempDir& operator=(PrivateTempDir&&) = delete;
    ~PrivateTempDir() {
        if (m_path.empty()) return;
        if (const std::error_code error = remove_tree(m_path))
            log::warn("updater", "could not remove {}: {}", m_path.string(), error.message());
    }

    const std::filesystem::path& path() const { return m_path; }

private:
    explicit PrivateTempDir(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

bool is_allowed_url(std::string_view url, LoopbackHttp loopback_http) {
    if (ascii_starts_with_ignoring_case(url, "https://")) return true;
    constexpr std::string_view LOOPBACK = "http://127.0.0.1:";
    // Plain http passes just for this loopback address, and then only when the settings allow it.
    if (loopback_http == LoopbackHttp::Refused || !ascii_starts_with_ignoring_case(url, LOOPBACK))
        return false;
    // Only a port may follow, so that "http://127.0.0.1:x@elsewhere/" is not taken for loopback.
    const std::string_view rest = url.substr(LOOPBACK.size());
    // Without a slash find() gives npos and the port runs to the end. "8080/a.deb" has port_end 4
    // and passes; "/a.deb" has 0 and "80x/" holds a letter, so both are refused.
    const std::size_t port_end = std::min(rest.find('/'), rest.size());
    return port_end > 0 && std::all_of(rest.begin(), rest.begin() + port_end, is_ascii_digit);
}

std::optional<std::uint64_t> content_length_of(const http::Response& head) {
    const std::optional<std::string_view> header = head.header("Content-Length");
    if (!header) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(header->data(), header->data() + header->size(), value);
    // The whole header must be a number: "12a" stops early, and an empty value or one over 64 bits
    // sets an error. Each of these counts as an unknown size and does not fail the download.
    if (error != std::errc() || end != header->data() + header->size()) return std::nullopt;
    return value;
}

TextResult<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A signal that came before any byte was written is no failure; the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            return std::unexpected(
                fmt::format("could not write the update package: {}", std::strerror(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Streams the package into `file`, telling `on_event` as it goes.
TextResult<void> download(const http::HttpClient& client, const UpdaterSettings& settings,
                          const std::string& url, const std::filesystem::path& file,
                          const DownloadListener& on_event, std::stop_token stop) {
    // O_EXCL insists on making the file here, so an existing file or link of that name fails the
    // open.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::unexpected(
            fmt::format("could not write the update package: {}", std::strerror(errno)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    http::Request request;
    request.url = url;
    request.connect_timeout = settings.timeout;
    request.stall_timeout = settings.download_stall_timeout;
    bool started = false;
    bool cancelled = false;
    int refused_status = 0;
    std::optional<std::string> write_error;
    // Started must come once and before the first Progress; the flag lets both the chunk handler
    // and the empty-body path call this.
    const auto start = [&](const http::Response& head) {
        if (started) return;
        started = true;
        on_event(DownloadEvent{.kind = DownloadEvent::Kind::Started,
                               .content_length = content_length_of(head)});
    };
    http::HttpResult<http::Response> response =
        client.send_streaming(request, [&](const http::Response& head, std::string_view chunk) {
            // The body of an error answer must not land in the package file. The status is kept
            // aside because an aborted request returns no response to read it from.
            if (!head.is_success()) {
                refused_status = head.status;
                return http::StreamControl::Abort;
            }
            if (stop.stop_requested()) {
                cancelled = true;
                return http::StreamControl::Abort;
            }
            start(head);
            if (auto written = write_all(fd, chunk); !written) {
                write_error = written.error();
                return http::StreamControl::Abort;
            }
            on_event(
                DownloadEvent{.kind = DownloadEvent::Kind::Progress, .chunk_length = chunk.size()});
            return http::StreamControl::Continue;
        });
    // Cancelling and a write failure also abort the request, so they are told first; further down
    // they would be reported as a server status of 0.
    if (cancelled) return std::unexpected(std::string("the update download was cancelled"));
    if (write_error) return std::unexpected(*write_error);
    if (!response && response.error().kind != http::HttpErrorKind::Aborted) {
        return std::unexpected(
            fmt::format("the update download failed: {}", response.error().message));
    }
    // An error status aborts at its first byte of body, or arrives without one.
    if (!response || !response->is_success()) {
        const int status = response ? response->status : refused_status;
        return std::unexpected(fmt::format("update server error: {} for the update package",
                                           http::Response{.status = status}.status_text()));
    }
    // Write errors the system held back until now can surface here, before Finished is told.
    if (::fsync(fd) != 0) {
        return std::unexpected(
            fmt::format("could not write the update package: {}", std::strerror(errno)));
    }
    start(*response);  // an empty package still reports its start
    // Tells the end of the download alone; the signature check and the installation still follow.
    on_event(DownloadEvent{.kind = DownloadEvent::Kind::Finished});
    return {};
}

}  // namespace

std::string download_event_json(const DownloadEvent& event) {
    using nlohmann::json;
    switch (event.kind) {
        case DownloadEvent::Kind::Started:
            // Both branches are made json so that the conditional has one type; an unknown size
            // becomes null and the key stays present.
            return json{{"event", "Started"},
                        {"contentLength",
                         event.content_length ? json(*event.content_length) : json(nullptr)}}
                .dump();
        case DownloadEvent::Kind::Progress:
            return json{{"event", "Progress"}, {"chunkLength", event.chunk_length}}.dump();
        case DownloadEvent::Kind::Finished:
            break;
    }
    return json{{"event", "Finished"}}.dump();
}

TextResult<void> install_update(const http::HttpClient& client, const UpdaterSettings& settings,
                                const UpdateOffer& offer, const DownloadListener& on_event,
                                std::stop_token stop) {
    // A target such as "linux-x86_64-deb" passes; others are refused before any network or disk
    // work.
    if (!offer.target.ends_with(DEB_TARGET_SUFFIX)) {
        return std::unexpected(std::string(INSTALL_REFUSED_MESSAGE));
    }
    for (const auto& [key, value] :
         {std::pair{"url", &offer.url}, std::pair{"signature", &offer.signature}}) {
        // Missing and empty are refused alike, which makes the later dereferences of url and
        // signature valid.
        if (!*value || (*value)->empty()) {
            return std::unexpected(fmt::format(
                "the update manifest's platform `{}` gives no package `{}`", offer.target, key));
        }
    }
    if (!is_allowed_url(*offer.url, settings.loopback_http)) {
        return std::unexpected(std::string("the update package is not offered over https"));
    }
    // Before the download, so that a machine without the prompt is told at once.
    const PackageInstaller installer = TRY(PackageInstaller::find());
    // Held in this scope so that the package still exists while install() runs.
    const PrivateTempDir folder = TRY(PrivateTempDir::create());
    const std::filesystem::path package = folder.path() / PACKAGE_FILE_NAME;

    log::info("updater", "downloading update {} for {}", offer.version, offer.target);
    TRY(download(client, settings, *offer.url, package, on_event, stop));
    // Checks the finished file on disk, at the same path the installer gets next; a failure
    // returns before the installer is started.
    if (auto verified = verify_minisign_file(settings.pubkey, *offer.signature, package);
        !verified) {
        return std::unexpected(fmt::format("the update package was refused: {}", verified.error()));
    }
    TRY(installer.install(package));
    log::info("updater", "installed update {}", offer.version);
    return {};
}

}  // namespace tolvane::shell
