// Signatures of the storyboard commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument list_assets_args[] = {{"project_id"}};
constexpr Argument get_asset_args[] = {{"project_id"}, {"asset_id"}};
constexpr Argument create_asset_args[] = {{"input"}};
constexpr Argument create_asset_version_args[] = {{"input"}};
constexpr Argument snapshot_asset_version_args[] = {{"input"}};
constexpr Argument update_asset_args[] = {{"input"}};
constexpr Argument update_asset_version_args[] = {{"input"}};
constexpr Argument update_asset_version_template_state_args[] = {{"input"}};
constexpr Argument update_asset_version_label_args[] = {{"input"}};
constexpr Argument delete_asset_args[] = {{"project_id"}, {"asset_id"}};
constexpr Argument delete_asset_version_args[] = {{"input"}};
constexpr Argument list_asset_categories_args[] = {{"project_id"}};
constexpr Argument create_asset_category_args[] = {{"input"}};
constexpr Argument update_asset_category_args[] = {{"input"}};
constexpr Argument reorder_asset_categories_args[] = {{"input"}};
constexpr Argument delete_asset_category_args[] = {{"project_id"}, {"id"}};
constexpr Argument list_storyboard_shots_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument get_storyboard_shot_args[] = {{"project_id"}, {"shot_id"}};
constexpr Argument create_storyboard_shot_args[] = {{"input"}};
constexpr Argument update_storyboard_shot_args[] = {{"input"}};
constexpr Argument clear_storyboard_shot_bindings_args[] = {{"input"}};
constexpr Argument set_shot_pair_split_args[] = {{"project_id"}, {"shot_id"}, {"split_secs"}};
constexpr Argument update_storyboard_shot_anchor_args[] = {{"input"}};
constexpr Argument delete_storyboard_shot_args[] = {{"project_id"}, {"shot_id"}};
constexpr Argument list_storyboard_shot_items_args[] = {{"project_id"}, {"shot_id"}};
constexpr Argument add_storyboard_shot_item_args[] = {{"input"}};
constexpr Argument update_storyboard_shot_item_args[] = {{"input"}};
constexpr Argument delete_storyboard_shot_item_args[] = {{"project_id"}, {"item_id"}};
constexpr Argument list_asset_reference_images_args[] = {{"project_id"}, {"asset_version_id"}};
constexpr Argument list_asset_reference_images_for_versions_args[] = {{"project_id"},
                                                                      {"asset_version_ids"}};
constexpr Argument read_asset_reference_image_args[] = {{"project_id"}, {"image_id"}};
constexpr Argument update_asset_reference_image_args[] = {{"input"}};
constexpr Argument delete_asset_reference_image_args[] = {{"project_id"}, {"image_id"}};
constexpr Argument upload_asset_reference_image_args[] = {{"input"}};

constexpr CommandLine LINES[] = {
    {92, "list_assets", Mode::Sync, "shell", "", std::span<const Argument>(list_assets_args),
     &describe<Fallible<std::vector<tolvane::storyboard::Asset>>, std::string>},
    {93, "get_asset", Mode::Sync, "shell", "", std::span<const Argument>(get_asset_args),
     &describe<Fallible<tolvane::storyboard::Asset>, std::string, std::string>},
    {94, "create_asset", Mode::Sync, "storyboard", "", std::span<const Argument>(create_asset_args),
     &describe<Fallible<tolvane::storyboard::Asset>, tolvane::storyboard::CreateAssetInput>},
    {95, "create_asset_version", Mode::Sync, "storyboard", "",
     std::span<const Argument>(create_asset_version_args),
     &describe<Fallible<tolvane::storyboard::AssetVersion>,
               tolvane::storyboard::CreateAssetVersionInput>},
    {96, "snapshot_asset_version", Mode::Sync, "storyboard", "",
     std::span<const Argument>(snapshot_asset_version_args),
     &describe<Fallible<tolvane::storyboard::AssetVersion>,
               tolvane::storyboard::SnapshotAssetVersionInput>},
    {97, "update_asset", Mode::Sync, "storyboard", "", std::span<const Argument>(update_asset_args),
     &describe<Fallible<tolvane::storyboard::Asset>, tolvane::storyboard::UpdateAssetInput>},
    {98, "update_asset_version", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_asset_version_args),
     &describe<Fallible<tolvane::storyboard::AssetVersion>,
               tolvane::storyboard::UpdateAssetVersionInput>},
    {99, "update_asset_version_template_state", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_asset_version_template_state_args),
     &describe<Fallible<tolvane::storyboard::AssetVersion>,
               tolvane::storyboard::UpdateAssetVersionTemplateStateInput>},
    {100, "update_asset_version_label", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_asset_version_label_args),
     &describe<Fallible<tolvane::storyboard::AssetVersion>,
               tolvane::storyboard::UpdateAssetVersionLabelInput>},
    {101, "delete_asset", Mode::Sync, "storyboard", "",
     std::span<const Argument>(delete_asset_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {102, "delete_asset_version", Mode::Sync, "storyboard", "",
     std::span<const Argument>(delete_asset_version_args),
     &describe<Fallible<Unit>, tolvane::storyboard::DeleteAssetVersionInput>},
    {103, "list_asset_categories", Mode::Sync, "storyboard", "",
     std::span<const Argument>(list_asset_categories_args),
     &describe<Fallible<std::vector<tolvane::storyboard::AssetCategory>>, std::string>},
    {104, "create_asset_category", Mode::Sync, "storyboard", "",
     std::span<const Argument>(create_asset_category_args),
     &describe<Fallible<tolvane::storyboard::AssetCategory>,
               tolvane::storyboard::CreateAssetCategoryInput>},
    {105, "update_asset_category", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_asset_category_args),
     &describe<Fallible<tolvane::storyboard::AssetCategory>,
               tolvane::storyboard::UpdateAssetCategoryInput>},
    {106, "reorder_asset_categories", Mode::Sync, "storyboard", "",
     std::span<const Argument>(reorder_asset_categories_args),
     &describe<Fallible<Unit>, tolvane::storyboard::ReorderAssetCategoriesInput>},
    {107, "delete_asset_category", Mode::Sync, "storyboard", "",
     std::span<const Argument>(delete_asset_category_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {108, "list_storyboard_shots", Mode::Sync, "storyboard", "",
     std::span<const Argument>(list_storyboard_shots_args),
     &describe<Fallible<std::vector<tolvane::storyboard::StoryboardShot>>, std::string,
               std::optional<std::string>>},
    {109, "get_storyboard_shot", Mode::Sync, "storyboard", "",
     std::span<const Argument>(get_storyboard_shot_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>, std::string, std::string>},
    {110, "create_storyboard_shot", Mode::Sync, "storyboard", "",
     std::span<const Argument>(create_storyboard_shot_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>,
               tolvane::storyboard::CreateStoryboardShotInput>},
    {111, "update_storyboard_shot", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_storyboard_shot_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>,
               tolvane::storyboard::UpdateStoryboardShotInput>},
    {112, "clear_storyboard_shot_bindings", Mode::Sync, "storyboard",
     " Un-bind a shot's subject / location (and their pinned reference images). Additive companion "
     "to the frozen `update_storyboard_shot`, which can only ever set a binding, never clear one.",
     std::span<const Argument>(clear_storyboard_shot_bindings_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>,
               tolvane::storyboard::ClearStoryboardShotBindingsInput>},
    {113, "set_shot_pair_split", Mode::Sync, "storyboard",
     " Set (or clear, with `null`) where this pair's images turn over, in on-screen seconds.\n It "
     "is a companion of `update_storyboard_shot` for the same reason as "
     "`clear_storyboard_shot_bindings`: an update that reads null as leave-unchanged cannot make a "
     "column null, and null here is the meaningful \"back to half\". It always addresses the "
     "pair's start shot: the value means nothing on any other row, and the video screen writes the "
     "start shot's id from either half.",
     std::span<const Argument>(set_shot_pair_split_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>, std::string, std::string,
               std::optional<double>>},
    {114, "update_storyboard_shot_anchor", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_storyboard_shot_anchor_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShot>,
               tolvane::storyboard::UpdateStoryboardShotAnchorInput>},
    {115, "delete_storyboard_shot", Mode::Sync, "storyboard", "",
     std::span<const Argument>(delete_storyboard_shot_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {116, "list_storyboard_shot_items", Mode::Sync, "storyboard", "",
     std::span<const Argument>(list_storyboard_shot_items_args),
     &describe<Fallible<std::vector<tolvane::storyboard::StoryboardShotItem>>, std::string,
               std::string>},
    {117, "add_storyboard_shot_item", Mode::Sync, "storyboard", "",
     std::span<const Argument>(add_storyboard_shot_item_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShotItem>,
               tolvane::storyboard::AddStoryboardShotItemInput>},
    {118, "update_storyboard_shot_item", Mode::Sync, "storyboard", "",
     std::span<const Argument>(update_storyboard_shot_item_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShotItem>,
               tolvane::storyboard::UpdateStoryboardShotItemInput>},
    {119, "delete_storyboard_shot_item", Mode::Sync, "storyboard", "",
     std::span<const Argument>(delete_storyboard_shot_item_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {120, "list_asset_reference_images", Mode::Sync, "generation", "",
     std::span<const Argument>(list_asset_reference_images_args),
     &describe<Fallible<std::vector<tolvane::storyboard::AssetReferenceImage>>, std::string,
               std::string>},
    {121, "list_asset_reference_images_for_versions", Mode::Sync, "generation",
     " Batched variant. One IPC + one DB roundtrip for an arbitrary set of version ids. The "
     "storyboard Library uses this to avoid N `list_*` IPCs when it opens.",
     std::span<const Argument>(list_asset_reference_images_for_versions_args),
     &describe<Fallible<std::vector<tolvane::storyboard::AssetReferenceImage>>, std::string,
               std::vector<std::string>>},
    {122, "read_asset_reference_image", Mode::Sync, "generation", "",
     std::span<const Argument>(read_asset_reference_image_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {123, "update_asset_reference_image", Mode::Sync, "generation", "",
     std::span<const Argument>(update_asset_reference_image_args),
     &describe<Fallible<tolvane::storyboard::AssetReferenceImage>,
               tolvane::storyboard::UpdateAssetReferenceImageInput>},
    {124, "delete_asset_reference_image", Mode::Sync, "generation", "",
     std::span<const Argument>(delete_asset_reference_image_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {126, "upload_asset_reference_image", Mode::Async, "generation", "",
     std::span<const Argument>(upload_asset_reference_image_args),
     &describe<Fallible<tolvane::storyboard::AssetReferenceImage>,
               tolvane::storyboard::UploadAssetReferenceImageInput>},
};

}  // namespace

std::span<const CommandLine> storyboard_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
