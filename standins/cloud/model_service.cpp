/*
 * Hands out links to files in a local folder and serves the files behind them. presign() resolves
 * one path with stored_file() and builds a link under FILES_PREFIX; presign_batch() runs presign()
 * for each name in its body; file() resolves the link's path with the same stored_file(). With no
 * folder set, no path resolves and these lookups answer 404. The service changes nothing after
 * construction, so its methods are const.
 */
#include "cloud/model_service.hpp"

#include <chrono>
#include <fstream>
#include <utility>

#include "cloud/cloud_refusal.hpp"
#include "cloud/model_messages.hpp"

namespace tolvane::standins::cloud {

namespace {

constexpr std::string_view BATCH_SUFFIX = "/presign-batch";
// Added to the clock's current second: at second 1000 a link carries expires=1900.
constexpr std::chrono::seconds URL_LIFETIME{900};

// Plain relative components only: the store never serves anything outside its folder.
bool is_plain_relative(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return false;
    for (const auto& part : path) {
        // "m/w.bin" passes and "m/../w.bin" does not. A trailing slash, as in "m/", yields an
        // empty last part and is refused too.
        if (part == ".." || part == "." || part.empty()) return false;
    }
    return true;
}

std::optional<std::string> stored_digest(const std::filesystem::path& file) {
    // The digest of "w.bin" is looked for in "w.bin.sha256" beside it.
    std::ifstream in(file.string() + ".sha256");
    if (!in) return std::nullopt;
    std::string digest;
    in >> digest;
    // Only the first word was read, so a file name after the digest does no harm. An empty digest
    // file counts as no digest.
    return digest.empty() ? std::nullopt : std::optional(digest);
}

}  // namespace

ModelService::ModelService(std::optional<std::filesystem::path> files_dir, BearerCheck bearer_ok,
                           const Clock& clock)
    : m_files_dir(std::move(files_dir)), m_bearer_ok(std::move(bearer_ok)), m_clock(clock) {}

std::optional<std::filesystem::path> ModelService::stored_file(
    std::string_view model_and_path) const {
    std::filesystem::path relative(model_and_path);
    if (!m_files_dir || !is_plain_relative(relative)) return std::nullopt;
    std::filesystem::path file = *m_files_dir / relative;
    std::error_code error;
    // The error_code overload makes a missing file a plain false instead of an exception; a
    // directory is refused the same way.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

StandinReply ModelService::presign(const StandinRequest& request) const {
    if (!m_bearer_ok(request)) return bad_bearer();
    // Relies on the route's prefix: a path shorter than MODELS_PREFIX would make substr throw.
    std::string_view model_and_path = std::string_view(request.path).substr(MODELS_PREFIX.size());
    auto file = stored_file(model_and_path);
    if (!file) return refusal(404, "Model file not found");
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(m_clock.now().time_since_epoch()).count();
    const std::int64_t expires_at = now + URL_LIFETIME.count();
    // Repeating the request's Host keeps the link on the address and port the client already
    // reached.
    std::string host(request.header("Host").value_or("127.0.0.1"));
    PresignAnswer answer{"http://" + host + std::string(FILES_PREFIX) +
                             std::string(model_and_path) +
                             "?expires=" + std::to_string(expires_at) + "&signature=standin",
                         expires_at, stored_digest(*file)};
    return StandinReply::json(200, json::to_text(answer));
}

StandinReply ModelService::presign_batch(const StandinRequest& request) const {
    if (!m_bearer_ok(request)) return bad_bearer();
    std::string_view path = request.path;
    if (!path.ends_with(BATCH_SUFFIX)) return refusal(404, "Not found");
    // The model is what stands between prefix and suffix: "tiny" when "tiny/presign-batch" follows
    // MODELS_PREFIX. The file "a.bin" is then looked up as "tiny/a.bin".
    std::string model(path.substr(MODELS_PREFIX.size(),
                                  path.size() - MODELS_PREFIX.size() - BATCH_SUFFIX.size()));
    auto body = json::from_text<BatchPresignBody>(request.body);
    if (!body) return bad_body();
    BatchPresignAnswer answer;
    for (const std::string& file : body->files) {
        // The copy keeps the headers, which presign() needs for the bearer check and the Host.
        StandinRequest one = request;
        one.method = "GET";
        one.path = std::string(MODELS_PREFIX) + model + "/" + file;
        StandinReply single = presign(one);
        // One failing file refuses the whole batch, and the links already made are dropped.
        // Otherwise the links follow the order of the names, repeats included, and an empty list
        // gives an empty answer.
        if (single.status != 200) return single;
        // The dereference counts on a 200 from presign() carrying a PresignAnswer; changing that
        // body means changing this step.
        answer.urls.push_back(*json::from_text<PresignAnswer>(single.body));
    }
    return StandinReply::json(200, json::to_text(answer));
}

StandinReply ModelService::file(const StandinRequest& request) const {
    auto file = stored_file(std::string_view(request.path).substr(FILES_PREFIX.size()));
    if (!file) return refusal(404, "Not found");
    // The body stays empty; the reply carries the file's path instead of its bytes.
    return {200, {{"Content-Type", "application/octet-stream"}}, {}, std::move(*file)};
}

void add_model_routes(RouteTable& routes, const std::shared_ptr<const ModelService>& service) {
    auto bind = [service](StandinReply (ModelService::*route)(const StandinRequest&) const) {
        return
            [service, route](const StandinRequest& request) { return (*service.*route)(request); };
    };
    // Both presign routes share one prefix, so the method alone decides between a single link and
    // a batch.
    routes.add_prefix("GET", std::string(MODELS_PREFIX), bind(&ModelService::presign));
    routes.add_prefix("POST", std::string(MODELS_PREFIX), bind(&ModelService::presign_batch));
    routes.add_prefix("GET", std::string(FILES_PREFIX), bind(&ModelService::file));
}

}  // namespace tolvane::standins::cloud
