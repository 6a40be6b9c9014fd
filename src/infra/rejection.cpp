#include "infra/rejection.hpp"

#include <nlohmann/json.hpp>

namespace tolvane {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io:
            return "io";
        case ErrorKind::NotFound:
            return "not_found";
        case ErrorKind::Serialization:
            return "serialization";
        case ErrorKind::InvalidInput:
            return "invalid_input";
        case ErrorKind::WalkDir:
            return "walk_dir";
        case ErrorKind::Database:
            return "database";
        case ErrorKind::Internal:
            return "internal";
        case ErrorKind::Refused:
            return "refused";
        case ErrorKind::Unavailable:
            return "unavailable";
    }
    return "internal";
}

Rejection Rejection::unavailable(std::string text, std::string_view what) {
    Rejection made(std::move(text), ErrorKind::Unavailable);
    made.record = nlohmann::json{{"what", what}}.dump();
    return made;
}

}  // namespace tolvane
