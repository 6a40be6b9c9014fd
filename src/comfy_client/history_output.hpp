#pragma once
// The files one output node of a finished prompt reports in a `/history`
// answer, and the reading of a whole entry's `outputs` object.

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::imagegen::comfy {

// One saved file, named the way `/view` wants it back.
struct HistoryImage {
    std::string filename;
    // Below the instance's folder of that type; empty for none.
    std::string subfolder;
    // Passed back unchanged when the file is downloaded.
    std::string type;
};
BOOST_DESCRIBE_STRUCT(HistoryImage, (), (filename, subfolder, type))

constexpr auto json_record(std::type_identity<HistoryImage>) {
    using json::Flag;
    return json::record({}, json::field("subfolder", Flag::Optional),
                        json::field("type", Flag::Optional));
}

struct HistoryOutput {
    // In the instance's order; absent and empty mean the same.
    std::optional<std::vector<HistoryImage>> images;
    // Per file of `images`, by position: the file is animated.
    std::optional<std::vector<bool>> animated;
};
BOOST_DESCRIBE_STRUCT(HistoryOutput, (), (images, animated))

// Node id → output of one `/history` entry's `outputs` value. A value that is
// missing (null) or not an object, and an object with one unreadable node
// output, give an empty map: the prompt then counts as having saved nothing.
// Pure; any thread.
std::map<std::string, HistoryOutput> read_history_outputs(const nlohmann::json& outputs);

}  // namespace tolvane::imagegen::comfy
