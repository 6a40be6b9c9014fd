#pragma once
// "plugin:opener|reveal_item_in_dir" {paths: [..]}: the file manager shows the
// items, selected in their folders. It asks the desktop's file manager over
// D-Bus (org.freedesktop.FileManager1.ShowItems with file:// URIs); when no
// file manager answers there, the items' folders are opened with the system
// opener instead. No program is started by this code itself.
//
// Errors, as plain texts: the paths are refused before anything is shown
// unless each is absolute and exists (check_reveal_paths); a failure of the
// fallback opener gives its text. Threads: main thread; answered later on
// the main thread. Only the shell's own sources include this header.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "infra/json/codec.hpp"
#include "shell/command_handler.hpp"

namespace tolvane::shell {

struct RevealItemsArgs {
    std::vector<std::string> paths;
};
BOOST_DESCRIBE_STRUCT(RevealItemsArgs, (), (paths))

// The paths to show, or why not: "no path to reveal" for none, "path {p} is
// not absolute", "path {p} does not exist" (also for a path with a NUL byte).
TextResult<std::vector<std::filesystem::path>> check_reveal_paths(
    const std::vector<std::string>& paths);

// The folders to open when no file manager answers: each item's parent, once
// each, in the order of first mention.
std::vector<std::filesystem::path> reveal_folders(const std::vector<std::filesystem::path>& items);

void reveal_items_in_dir(const nlohmann::json& args, ReplyCallback reply);

}  // namespace tolvane::shell
