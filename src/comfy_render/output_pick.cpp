/*
 * Chooses the one file a finished run delivers and tells whether it is animated. With a tagged
 * output node only that node counts; otherwise the nodes are tried in numeric order until one has
 * a file. is_animated_output then takes the chosen file and looks it up again in the same outputs,
 * because the pick does not record which node it came from.
 */
#include "comfy_render/output_pick.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "comfy_render/run_endings.hpp"
#include "comfy_workflows/node_id_number.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// All three parts must match, since a filename may recur in another subfolder or under another
// type.
bool same_file(const HistoryImage& a, const HistoryImage& b) {
    return a.filename == b.filename && a.subfolder == b.subfolder && a.type == b.type;
}

// The pointer refers into `output` and lasts only as long as it does. Null covers both a missing
// list and an empty one.
const HistoryImage* first_file_of(const HistoryOutput& output) {
    if (!output.images || output.images->empty()) return nullptr;
    return &output.images->front();
}

}  // namespace

std::vector<std::string> output_node_order(const HistoryOutputs& outputs) {
    std::vector<std::pair<std::uint64_t, std::string>> keyed;
    keyed.reserve(outputs.size());
    for (const auto& [id, output] : outputs) {
        // The number leads the sort key, so "9" comes before "10", which text order would reverse.
        // Ids without a number get the largest value and go last.
        keyed.emplace_back(node_id_number(id).value_or(std::numeric_limits<std::uint64_t>::max()),
                           id);
    }
    // Pairs compare by number and then by id text, so ids that share a number still have a fixed
    // order.
    std::stable_sort(keyed.begin(), keyed.end());
    std::vector<std::string> order;
    order.reserve(keyed.size());
    for (auto& [number, id] : keyed) order.push_back(std::move(id));
    return order;
}

std::optional<HistoryImage> first_output_file(const std::vector<std::string>& order,
                                              const HistoryOutputs& outputs) {
    for (const std::string& id : order) {
        const auto found = outputs.find(id);
        // An id in `order` without an entry in `outputs` is skipped, as is a node that has no
        // files.
        if (found == outputs.end()) continue;
        if (const HistoryImage* file = first_file_of(found->second)) return *file;
    }
    return std::nullopt;
}

TextResult<HistoryImage> pick_output_file(const HistoryOutputs& outputs,
                                          const std::optional<std::string>& output_node_id) {
    // A tagged node without files is an error even when other nodes have some, so a different
    // node's picture is not delivered in its place.
    if (output_node_id) {
        const auto found = outputs.find(*output_node_id);
        const HistoryImage* file = found == outputs.end() ? nullptr : first_file_of(found->second);
        if (file == nullptr) {
            return std::unexpected(
                fmt::format(run_ending_words(RunEnding::TaggedOutputEmpty), *output_node_id));
        }
        return *file;
    }
    if (auto file = first_output_file(output_node_order(outputs), outputs)) return *file;
    return std::unexpected(std::string(run_ending_words(RunEnding::NoOutputFile)));
}

bool is_animated_output(const HistoryOutputs& outputs, const HistoryImage& file) {
    for (const auto& [id, output] : outputs) {
        if (!output.images || !output.animated) continue;
        const std::vector<bool>& flags = *output.animated;
        for (std::size_t i = 0; i < output.images->size(); ++i) {
            if (!same_file((*output.images)[i], file)) continue;
            // Flags pair with images by index. When the list is shorter, one true flag speaks for
            // the images beyond it: with three images and flags [true], the second and third count
            // as animated too. An empty list gives false.
            const bool animated = i < flags.size()
                                      ? flags[i]
                                      : std::find(flags.begin(), flags.end(), true) != flags.end();
            // A false result does not end the search, because another entry may list the same file
            // with a true flag.
            if (animated) return true;
        }
    }
    return false;
}

}  // namespace tolvane::imagegen::comfy
