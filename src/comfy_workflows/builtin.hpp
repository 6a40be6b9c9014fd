#pragma once
// The workflows shipped with the program: six FLUX.2 still graphs, two SDXL
// still graphs and two MiniMax H3 video graphs, validated like imports and
// listed after them; and the file name every library workflow gets on a
// ComfyUI instance when it is pushed there.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

struct BuiltinEntry {
    ComfyWorkflowInfo info;
    // Pretty-printed API JSON; `info.sha256` is its digest.
    std::string json_text;
};

// Every entry that passed validation, in registry order. Built once, on first
// use, under a one-time guard; read-only afterwards, so any thread may read
// it without a lock. An entry the validator refuses is logged at ERROR and
// left out.
std::span<const BuiltinEntry> builtin_registry();

// A copy of the entry whose id equals `id` byte for byte; none otherwise.
std::optional<BuiltinEntry> find_builtin(std::string_view id);

// "tolvane/<slug of name>-<slug of short id>.json": the short id of a
// "builtin:" id is the rest after the prefix, of any other id its first 8
// characters. Never fails.
std::string remote_workflow_file(const ComfyWorkflowInfo& workflow);

// ASCII letters (lower-cased) and digits, one "-" for each run of anything
// else between two of them; it stops once it reaches 40 characters or more
// (41 when a "-" and a character came together); "workflow" when empty.
std::string workflow_slug(std::string_view text);

}  // namespace tolvane::imagegen::comfy
