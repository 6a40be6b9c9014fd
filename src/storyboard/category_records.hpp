#pragma once
// Library sections (asset categories): the section record and the three
// requests that change sections. A section groups assets on top of the
// closed AssetType; the built-ins carry a base kind, user sections none.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "storyboard/record_options.hpp"

namespace tolvane::storyboard {

struct AssetCategory {
    std::string id;
    std::string project_id;
    std::string label;
    // Kebab-case icon name of the interface's icon set.
    std::string icon_key;
    // "style", "character", "location" or "item" on the built-ins.
    std::optional<std::string> base_kind;
    bool is_builtin = false;
    std::int64_t sort_order = 0;
    // Computed on every read: assets filed here, plus, on a built-in, the
    // project's unfiled assets of its base kind.
    std::int64_t asset_count = 0;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(AssetCategory, (),
                      (id, project_id, label, icon_key, base_kind, is_builtin, sort_order,
                       asset_count, created_at, updated_at))
constexpr auto json_record(std::type_identity<AssetCategory>) {
    return response_record("base_kind");
}

// The label is trimmed by the operation; a blank or missing icon gives "shapes".
struct CreateAssetCategoryInput {
    std::string project_id;
    std::string label;
    std::optional<std::string> icon_key;
};
BOOST_DESCRIBE_STRUCT(CreateAssetCategoryInput, (), (project_id, label, icon_key))
constexpr auto json_record(std::type_identity<CreateAssetCategoryInput>) {
    return request_record("icon_key");
}

// None leaves the label or the icon as it is.
struct UpdateAssetCategoryInput {
    std::string project_id;
    std::string id;
    std::optional<std::string> label;
    std::optional<std::string> icon_key;
};
BOOST_DESCRIBE_STRUCT(UpdateAssetCategoryInput, (), (project_id, id, label, icon_key))
constexpr auto json_record(std::type_identity<UpdateAssetCategoryInput>) {
    return request_record("label", "icon_key");
}

// Each listed section takes its position in the list as its sort order.
struct ReorderAssetCategoriesInput {
    std::string project_id;
    std::vector<std::string> ordered_ids;
};
BOOST_DESCRIBE_STRUCT(ReorderAssetCategoriesInput, (), (project_id, ordered_ids))
constexpr auto json_record(std::type_identity<ReorderAssetCategoriesInput>) {
    return request_record();
}

}  // namespace tolvane::storyboard
