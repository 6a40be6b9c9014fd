#include "storyboard/commands.hpp"

#include "project/project_db.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/shot_store.hpp"

namespace tolvane::storyboard::commands {

namespace {

// The command's error road: the AppError's full display text.
template <class T>
TextResult<T> answer(Result<T> result) {
    if (!result) return std::unexpected(result.error().display());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace

TextResult<std::vector<Asset>> list_assets(const std::string& project_id) {
    return answer(storyboard::list_assets(project_id));
}
TextResult<Asset> get_asset(const std::string& project_id, const std::string& asset_id) {
    return answer(storyboard::get_asset(project_id, asset_id));
}
TextResult<Asset> create_asset(const CreateAssetInput& input) {
    return answer(storyboard::create_asset(input));
}
TextResult<AssetVersion> create_asset_version(const CreateAssetVersionInput& input) {
    return answer(storyboard::create_asset_version(input));
}
TextResult<AssetVersion> snapshot_asset_version(const SnapshotAssetVersionInput& input) {
    return answer(storyboard::snapshot_asset_version(input));
}
TextResult<Asset> update_asset(const UpdateAssetInput& input) {
    return answer(storyboard::update_asset(input));
}
TextResult<AssetVersion> update_asset_version(const UpdateAssetVersionInput& input) {
    return answer(storyboard::update_asset_version(input));
}
TextResult<AssetVersion> update_asset_version_template_state(
    const UpdateAssetVersionTemplateStateInput& input) {
    return answer(storyboard::update_asset_version_template_state(input));
}
TextResult<AssetVersion> update_asset_version_label(const UpdateAssetVersionLabelInput& input) {
    return answer(storyboard::update_asset_version_label(input));
}
TextResult<void> delete_asset(const std::string& project_id, const std::string& asset_id) {
    return answer(storyboard::delete_asset(project_id, asset_id));
}
TextResult<void> delete_asset_version(const DeleteAssetVersionInput& input) {
    return answer(storyboard::delete_asset_version(input));
}

TextResult<std::vector<AssetCategory>> list_asset_categories(const std::string& project_id) {
    return answer(list_categories(project_id));
}
TextResult<AssetCategory> create_asset_category(const CreateAssetCategoryInput& input) {
    return answer(storyboard::create_asset_category(input));
}
TextResult<AssetCategory> update_asset_category(const UpdateAssetCategoryInput& input) {
    return answer(storyboard::update_asset_category(input));
}
TextResult<void> reorder_asset_categories(const ReorderAssetCategoriesInput& input) {
    return answer(storyboard::reorder_asset_categories(input));
}
TextResult<void> delete_asset_category(const std::string& project_id, const std::string& id) {
    return answer(storyboard::delete_asset_category(project_id, id));
}

TextResult<std::vector<StoryboardShot>> list_storyboard_shots(
    const std::string& project_id, const std::optional<std::string>& file_path) {
    return answer(list_shots(project_id, file_path));
}
TextResult<StoryboardShot> get_storyboard_shot(const std::string& project_id,
                                               const std::string& shot_id) {
    return answer(load_shot(project_id, shot_id));
}
TextResult<StoryboardShot> create_storyboard_shot(const CreateStoryboardShotInput& input) {
    return answer(create_shot(input));
}
TextResult<StoryboardShot> update_storyboard_shot(const UpdateStoryboardShotInput& input) {
    return answer(update_shot(input));
}
TextResult<StoryboardShot> clear_storyboard_shot_bindings(
    const ClearStoryboardShotBindingsInput& input) {
    return answer(clear_shot_bindings(input));
}
TextResult<StoryboardShot> set_shot_pair_split(const std::string& project_id,
                                               const std::string& shot_id,
                                               std::optional<double> split_secs) {
    return storyboard::set_shot_pair_split(project_id, shot_id, split_secs);
}
TextResult<StoryboardShot> update_storyboard_shot_anchor(
    const UpdateStoryboardShotAnchorInput& input) {
    return answer(update_shot_anchor(input));
}
TextResult<void> delete_storyboard_shot(const std::string& project_id, const std::string& shot_id) {
    return answer(delete_shot(project_id, shot_id));
}

TextResult<std::vector<StoryboardShotItem>> list_storyboard_shot_items(
    const std::string& project_id, const std::string& shot_id) {
    return answer([&]() -> Result<std::vector<StoryboardShotItem>> {
        auto db = TRY(project::open_project_db(project_id));
        return list_shot_items(db, project_id, shot_id);
    }());
}
TextResult<StoryboardShotItem> add_storyboard_shot_item(const AddStoryboardShotItemInput& input) {
    return answer(add_shot_item(input));
}
TextResult<StoryboardShotItem> update_storyboard_shot_item(
    const UpdateStoryboardShotItemInput& input) {
    return answer(update_shot_item(input));
}
TextResult<void> delete_storyboard_shot_item(const std::string& project_id,
                                             const std::string& item_id) {
    return answer(delete_shot_item(project_id, item_id));
}

}  // namespace tolvane::storyboard::commands
