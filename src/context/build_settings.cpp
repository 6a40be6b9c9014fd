#include "context/build_settings.hpp"

namespace tolvane::context {
namespace {

constexpr std::string_view DEV_URL = "http://localhost:1420/";
constexpr std::string_view FRONTEND_DIST = "../dist";

}  // namespace

Result<BuildSettings> build_settings() {
    Url dev_url = TRY(parse_url(DEV_URL));
    return BuildSettings{.dev_url = std::move(dev_url),
                         .frontend_dist = std::string(FRONTEND_DIST)};
}

}  // namespace tolvane::context
