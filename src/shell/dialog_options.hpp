#pragma once
// The arguments of the dialog facility's commands (camelCase keys) and the
// pure steps between them and GTK: filter patterns and the split of a default
// path into a folder and a name. No GTK here.
//
//   open    {title?, defaultPath?, filters?: [{name, extensions}], multiple?, directory?}
//   save    {title?, defaultPath?, filters?}
//   message / ask / confirm
//           {message, title?, kind?: "info" | "warning" | "error", okLabel?, cancelLabel?}
//
// Missing optional keys and null mean "not given". Threads: any.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::shell {

struct DialogFilter {
    std::string name;
    // Without the dot ("pdf"); "*" admits every file.
    std::vector<std::string> extensions;
};
BOOST_DESCRIBE_STRUCT(DialogFilter, (), (name, extensions))

struct OpenDialogArgs {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<DialogFilter> filters;
    bool multiple = false;
    bool directory = false;
};
BOOST_DESCRIBE_STRUCT(OpenDialogArgs, (), (title, default_path, filters, multiple, directory))

constexpr auto json_record(std::type_identity<OpenDialogArgs>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("filters", json::Flag::Default),
                        json::field("multiple", json::Flag::Default),
                        json::field("directory", json::Flag::Default));
}

struct SaveDialogArgs {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<DialogFilter> filters;
};
BOOST_DESCRIBE_STRUCT(SaveDialogArgs, (), (title, default_path, filters))

constexpr auto json_record(std::type_identity<SaveDialogArgs>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("filters", json::Flag::Default));
}

enum class MessageKind { Info, Warning, Error };
BOOST_DESCRIBE_ENUM(MessageKind, Info, Warning, Error)
constexpr auto json_enum(std::type_identity<MessageKind>) {
    return json::enumeration(json::Rename::Lower);
}

struct MessageDialogArgs {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};
BOOST_DESCRIBE_STRUCT(MessageDialogArgs, (), (message, title, kind, ok_label, cancel_label))

constexpr auto json_record(std::type_identity<MessageDialogArgs>) {
    return json::record({.casing = json::Casing::Camel}, json::field("kind", json::Flag::Default));
}

// The file-name pattern of one extension, matching it in any letter case:
// "pdf" -> "*.[pP][dD][fF]"; "*" -> "*". A leading "." or "*." is dropped, and
// the pattern characters "*", "?" and "[" inside an extension match only
// themselves.
std::string extension_pattern(std::string_view extension);

// Where a dialog starts: a default path that names an existing folder gives
// that folder; any other path gives its name and, when its parent is an
// existing folder given absolutely, that folder. A path that gives no folder
// starts in `otherwise` (the folder of the last answer, else the home folder)
// when that is an existing folder; left alone, a dialog would start in the
// process's working folder.
struct DialogStart {
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> name;
};
DialogStart dialog_start(std::string_view default_path, const std::filesystem::path& otherwise);

}  // namespace tolvane::shell
