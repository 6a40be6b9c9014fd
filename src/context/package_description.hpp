#pragma once
// The package's description: what the application's name and version
// queries answer, and the version the updater compares offers against.

#include <string>

#include "context/semantic_version.hpp"

namespace tolvane::context {

struct PackageDescription {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string build_package_name;
};

// Errors: InvalidInput when the compiled-in version is not a semantic version.
Result<PackageDescription> package_description();

}  // namespace tolvane::context
