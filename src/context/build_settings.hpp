#pragma once
// Where the interface comes from: the development server a development build
// loads it from, and the interface's build output as the configuration names
// it, relative to the configuration's own folder (the build embeds
// frontend/dist, see CMakeLists.txt).

#include <string>

#include "infra/http/server_url.hpp"
#include "infra/result.hpp"

namespace tolvane::context {

struct BuildSettings {
    http::ServerUrl dev_url;
    std::string frontend_dist;
};

// Errors: InvalidInput "`{url}` is not a URL" when the compiled-in
// development URL does not parse.
Result<BuildSettings> build_settings();

}  // namespace tolvane::context
