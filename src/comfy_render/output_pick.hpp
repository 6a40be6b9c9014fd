#pragma once
// Which file of a finished prompt to download, and whether it is a clip.
//
// pick_output_file errors: with a tagged output node that saved nothing,
// "The tol:output node (id {id}) produced no output file. Check that it is a
// SaveImage (or SaveVideo) node wired to your graph's final image."; without
// one, when no node saved anything, "ComfyUI finished but saved no output
// file. Make sure the workflow has a SaveImage node — or a SaveVideo, for a
// clip (PreviewImage output is temporary and cannot be downloaded)."
// Pure; any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comfy_client/history_output.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

using HistoryOutputs = std::map<std::string, HistoryOutput>;

// The node ids by their unsigned decimal value ("+7" allowed); ids that are
// not such a number, or overflow 64 bits, rank as the largest value. Equal
// values fall back to the id text, byte by byte: "2", "+3", "9", "10", "save".
std::vector<std::string> output_node_order(const HistoryOutputs& outputs);

// The first file of the first node in `order` that lists one.
std::optional<HistoryImage> first_output_file(const std::vector<std::string>& order,
                                              const HistoryOutputs& outputs);

TextResult<HistoryImage> pick_output_file(const HistoryOutputs& outputs,
                                          const std::optional<std::string>& output_node_id);

// Some node holds `file` at position i of its images and its animated list is
// true at i, or is too short to reach i and holds any true flag.
bool is_animated_output(const HistoryOutputs& outputs, const HistoryImage& file);

}  // namespace tolvane::imagegen::comfy
