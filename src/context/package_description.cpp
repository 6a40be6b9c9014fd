/*
 * Builds the package description from the compiled-in product name and version.
 */
#include "context/package_description.hpp"

#include "context/app_info.hpp"

namespace tolvane::context {
namespace {

constexpr std::string_view PACKAGE_AUTHORS = "Ilse Varnoke";

}  // namespace

Result<PackageDescription> package_description() {
    // Parsed first, so a malformed version returns its error before anything is built. The product
    // name then fills three fields: name, description and build package name.
    SemanticVersion version = TRY(parse_semantic_version(PRODUCT_VERSION));
    return PackageDescription{
        .name = std::string(PRODUCT_NAME),
        .version = std::move(version),
        .authors = std::string(PACKAGE_AUTHORS),
        .description = std::string(PRODUCT_NAME),
        .build_package_name = std::string(PRODUCT_NAME),
    };
}

}  // namespace tolvane::context
