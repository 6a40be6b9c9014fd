#pragma once
// The model store of the cloud stand-in: presigned URLs for the files of a
// model folder and the object store that serves them.
//
//   GET  /v1/models/{model}/{path}         bearer token; 200 PresignAnswer
//   POST /v1/models/{model}/presign-batch  bearer token; 200 BatchPresignAnswer
//   GET  /r2/{model}/{path}?expires=…      no credentials; the file's bytes
//
// Files come from `files_dir`/{model}/{path}, streamed from disk with their
// Content-Length. A file "{name}.sha256" beside one holds the hex digest that
// the presign answer carries for it (none without that file), so a test can
// make the store claim a wrong digest. The presigned URL points back at the
// host the presign request named, so it works on whatever port is bound.
//
// Refusals carry {"error":{"message":…}}: 401 for a missing, unknown or
// expired bearer token, 400 for an unreadable batch body, 404 for a file
// that is not there or a path that tries to leave the folder.
//
// Threads: any; nothing is kept between requests. `clock` must outlive it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "infra/clock.hpp"
#include "shared/exchange.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::cloud {

// Whether the request carries a live access token.
using BearerCheck = std::function<bool(const StandinRequest& request)>;

class ModelService {
public:
    ModelService(std::optional<std::filesystem::path> files_dir, BearerCheck bearer_ok,
                 const Clock& clock);

    StandinReply presign(const StandinRequest& request) const;
    StandinReply presign_batch(const StandinRequest& request) const;
    StandinReply file(const StandinRequest& request) const;

private:
    std::optional<std::filesystem::path> stored_file(std::string_view model_and_path) const;

    std::optional<std::filesystem::path> m_files_dir;
    BearerCheck m_bearer_ok;
    const Clock& m_clock;
};

inline constexpr std::string_view MODELS_PREFIX = "/v1/models/";
inline constexpr std::string_view FILES_PREFIX = "/r2/";

void add_model_routes(RouteTable& routes, const std::shared_ptr<const ModelService>& service);

}  // namespace tolvane::standins::cloud
