#pragma once
// The storyboard's interface commands: thin, synchronous wrappers over the
// shot store, the asset store, the version operations and the sections. Each
// takes its decoded arguments, calls one operation and answers with its
// record, or with the display text of the AppError ("Database error: shot x
// not found", "Not found: Project database not found for 'p'"). They log
// nothing and send no events. Any thread.
//
// The names clash with the store operations of the same name on purpose (a
// command is named exactly as the interface calls it), hence the namespace.

#include <optional>
#include <string>
#include <vector>

#include "infra/result.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"

namespace tolvane::storyboard::commands {

// Every command as X(name, argument keys...), in catalogue order. The keys
// are the interface's names of the function's parameters, in order; an
// `input` argument is the command's request record.
#define TOLVANE_STORYBOARD_COMMANDS(X)                         \
    X(list_assets, "projectId")                                \
    X(get_asset, "projectId", "assetId")                       \
    X(create_asset, "input")                                   \
    X(create_asset_version, "input")                           \
    X(snapshot_asset_version, "input")                         \
    X(update_asset, "input")                                   \
    X(update_asset_version, "input")                           \
    X(update_asset_version_template_state, "input")            \
    X(update_asset_version_label, "input")                     \
    X(delete_asset, "projectId", "assetId")                    \
    X(delete_asset_version, "input")                           \
    X(list_asset_categories, "projectId")                      \
    X(create_asset_category, "input")                          \
    X(update_asset_category, "input")                          \
    X(reorder_asset_categories, "input")                       \
    X(delete_asset_category, "projectId", "id")                \
    X(list_storyboard_shots, "projectId", "filePath")          \
    X(get_storyboard_shot, "projectId", "shotId")              \
    X(create_storyboard_shot, "input")                         \
    X(update_storyboard_shot, "input")                         \
    X(clear_storyboard_shot_bindings, "input")                 \
    X(set_shot_pair_split, "projectId", "shotId", "splitSecs") \
    X(update_storyboard_shot_anchor, "input")                  \
    X(delete_storyboard_shot, "projectId", "shotId")           \
    X(list_storyboard_shot_items, "projectId", "shotId")       \
    X(add_storyboard_shot_item, "input")                       \
    X(update_storyboard_shot_item, "input")                    \
    X(delete_storyboard_shot_item, "projectId", "itemId")

// Assets and versions.
TextResult<std::vector<Asset>> list_assets(const std::string& project_id);
TextResult<Asset> get_asset(const std::string& project_id, const std::string& asset_id);
TextResult<Asset> create_asset(const CreateAssetInput& input);
TextResult<AssetVersion> create_asset_version(const CreateAssetVersionInput& input);
TextResult<AssetVersion> snapshot_asset_version(const SnapshotAssetVersionInput& input);
TextResult<Asset> update_asset(const UpdateAssetInput& input);
TextResult<AssetVersion> update_asset_version(const UpdateAssetVersionInput& input);
TextResult<AssetVersion> update_asset_version_template_state(
    const UpdateAssetVersionTemplateStateInput& input);
TextResult<AssetVersion> update_asset_version_label(const UpdateAssetVersionLabelInput& input);
TextResult<void> delete_asset(const std::string& project_id, const std::string& asset_id);
TextResult<void> delete_asset_version(const DeleteAssetVersionInput& input);

// Library sections.
TextResult<std::vector<AssetCategory>> list_asset_categories(const std::string& project_id);
TextResult<AssetCategory> create_asset_category(const CreateAssetCategoryInput& input);
TextResult<AssetCategory> update_asset_category(const UpdateAssetCategoryInput& input);
TextResult<void> reorder_asset_categories(const ReorderAssetCategoriesInput& input);
TextResult<void> delete_asset_category(const std::string& project_id, const std::string& id);

// Shots. A null or absent filePath lists the whole project; a null or absent
// splitSecs clears the pair's turn-over point.
TextResult<std::vector<StoryboardShot>> list_storyboard_shots(
    const std::string& project_id, const std::optional<std::string>& file_path);
TextResult<StoryboardShot> get_storyboard_shot(const std::string& project_id,
                                               const std::string& shot_id);
TextResult<StoryboardShot> create_storyboard_shot(const CreateStoryboardShotInput& input);
TextResult<StoryboardShot> update_storyboard_shot(const UpdateStoryboardShotInput& input);
TextResult<StoryboardShot> clear_storyboard_shot_bindings(
    const ClearStoryboardShotBindingsInput& input);
TextResult<StoryboardShot> set_shot_pair_split(const std::string& project_id,
                                               const std::string& shot_id,
                                               std::optional<double> split_secs);
TextResult<StoryboardShot> update_storyboard_shot_anchor(
    const UpdateStoryboardShotAnchorInput& input);
TextResult<void> delete_storyboard_shot(const std::string& project_id, const std::string& shot_id);

// Shot items.
TextResult<std::vector<StoryboardShotItem>> list_storyboard_shot_items(
    const std::string& project_id, const std::string& shot_id);
TextResult<StoryboardShotItem> add_storyboard_shot_item(const AddStoryboardShotItemInput& input);
TextResult<StoryboardShotItem> update_storyboard_shot_item(
    const UpdateStoryboardShotItemInput& input);
TextResult<void> delete_storyboard_shot_item(const std::string& project_id,
                                             const std::string& item_id);

}  // namespace tolvane::storyboard::commands
