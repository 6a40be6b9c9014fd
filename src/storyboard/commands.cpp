// The storyboard's command table. The bodies here bind the store operations'
// clock or give an operation the command's name.

#include "storyboard/commands.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "infra/rejection.hpp"
#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard::commands {
namespace {

using command::ErrorRoad;
using command::Mode;
using command::routed;
using std::string_view;

// The storyboard:: qualifier picks the store operation over this function, which has the same name
// and hides it; the other wrappers that share a store operation's name need it too. The call
// passes the input alone, so a parameter the store operation defaults, such as its clock, is
// settled here: the function pointer held in the table carries no default arguments.
Result<Asset> create_asset(const CreateAssetInput& input) {
    return storyboard::create_asset(input);
}
Result<AssetVersion> create_asset_version(const CreateAssetVersionInput& input) {
    return storyboard::create_asset_version(input);
}
Result<AssetVersion> snapshot_asset_version(const SnapshotAssetVersionInput& input) {
    return storyboard::snapshot_asset_version(input);
}
Result<Asset> update_asset(const UpdateAssetInput& input) {
    return storyboard::update_asset(input);
}
Result<AssetVersion> update_asset_version(const UpdateAssetVersionInput& input) {
    return storyboard::update_asset_version(input);
}
// Takes one input record where delete_asset takes two ids, so its table entry names the single
// argument "input".
Result<void> delete_asset_version(const DeleteAssetVersionInput& input) {
    return storyboard::delete_asset_version(input);
}

// list_categories needs no qualifier: no function here has that name, so lookup goes on to the
// enclosing storyboard namespace. The project id is passed on as a view, and its text has to
// outlive the call.
Result<std::vector<AssetCategory>> list_asset_categories(string_view project_id) {
    return list_categories(project_id);
}
Result<AssetCategory> create_asset_category(const CreateAssetCategoryInput& input) {
    return storyboard::create_asset_category(input);
}
Result<AssetCategory> update_asset_category(const UpdateAssetCategoryInput& input) {
    return storyboard::update_asset_category(input);
}
// Answers with success or an error and no list, so a caller that wants the sections in their new
// order has to list them again.
Result<void> reorder_asset_categories(const ReorderAssetCategoriesInput& input) {
    return storyboard::reorder_asset_categories(input);
}
// Both arguments are std::string_view, so argument-dependent lookup adds nothing from storyboard:
// without the qualifier the call would find only this function and recurse without end. The two
// ids also share one type, so swapping them would still compile; the project comes first.
Result<void> delete_asset_category(string_view project_id, string_view id) {
    return storyboard::delete_asset_category(project_id, id);
}

// A null or absent filePath lists the whole project.
Result<std::vector<StoryboardShot>> list_storyboard_shots(
    string_view project_id, const std::optional<std::string>& file_path) {
    // The optional goes through untouched: an empty string is a present value and reaches
    // list_shots as a file path, not as a request for the whole project.
    return list_shots(project_id, file_path);
}
// A shot the project does not hold is not found, as a project without a
// database is: the shot's view tells it from a failed read by the kind.
KindedResult<StoryboardShot> get_storyboard_shot(string_view project_id, string_view shot_id) {
    // Kept as a result instead of being unwrapped with TRY, because the failure's cause is read
    // below to choose the kind.
    auto shot = load_shot(project_id, shot_id);
    // Moves the record out of the result, which is not read again on this path.
    if (shot) return std::move(*shot);
    // Every failure gets its display text here; the steps below may change the kind but leave the
    // text as it is.
    Rejection rejection = display_rejection(shot.error());
    // For a shot x that the project does not hold, the cause is NotInProject and the answer
    // becomes NotFound with its text unchanged. A failed read has another cause and keeps the kind
    // display_rejection gave it.
    if (shot.error().database_cause() == DatabaseCause::NotInProject) {
        rejection.kind = ErrorKind::NotFound;
    }
    return std::unexpected(std::move(rejection));
}
Result<StoryboardShot> create_storyboard_shot(const CreateStoryboardShotInput& input) {
    return create_shot(input);
}
Result<StoryboardShot> update_storyboard_shot(const UpdateStoryboardShotInput& input) {
    return update_shot(input);
}
// A separate command from update_storyboard_shot, whose input can set a binding but has no way to
// ask for an empty one.
Result<StoryboardShot> clear_storyboard_shot_bindings(
    const ClearStoryboardShotBindingsInput& input) {
    return clear_shot_bindings(input);
}
// A null or absent splitSecs clears the pair's turn-over point.
Result<StoryboardShot> set_shot_pair_split(string_view project_id, string_view shot_id,
                                           std::optional<double> split_secs) {
    // Qualified for the same reason as delete_asset_category: the argument types all come from
    // std, so a bare call would recurse. An absent split is passed on as absent and not turned
    // into 0, because null means "back to half" while 0 would be a position.
    return storyboard::set_shot_pair_split(project_id, shot_id, split_secs);
}
Result<StoryboardShot> update_storyboard_shot_anchor(const UpdateStoryboardShotAnchorInput& input) {
    return update_shot_anchor(input);
}
Result<void> delete_storyboard_shot(string_view project_id, string_view shot_id) {
    return delete_shot(project_id, shot_id);
}

// This listing opens the connection itself, since list_shot_items works on one it is given. The
// other bodies here pass only ids or an input to their store operation.
Result<std::vector<StoryboardShotItem>> list_storyboard_shot_items(string_view project_id,
                                                                   string_view shot_id) {
    // A project whose database cannot be opened returns its error here, before any query. The
    // connection is a local, so it lasts until the list has been built.
    auto db = TRY(open_storyboard_db(project_id));
    return list_shot_items(db, project_id, shot_id);
}
Result<StoryboardShotItem> add_storyboard_shot_item(const AddStoryboardShotItemInput& input) {
    return add_shot_item(input);
}
Result<StoryboardShotItem> update_storyboard_shot_item(const UpdateStoryboardShotItemInput& input) {
    return update_shot_item(input);
}
// The item is addressed by project and item id alone; the caller does not have to name the shot it
// belongs to.
Result<void> delete_storyboard_shot_item(string_view project_id, string_view item_id) {
    return delete_shot_item(project_id, item_id);
}

// Each entry ties a function to its number, command name, mode, description, argument names and
// error road. The numbers run from 92 to 119 without a gap or a repeat. Argument names follow the
// order of the function's parameters; the compiler cannot check this, so two string_view ids named
// in the wrong order would go unnoticed. Entries that point straight at storyboard:: need no
// wrapper. get_storyboard_shot alone gives no ErrorRoad::DisplayText, because it returns a
// KindedResult whose Rejection already holds both text and kind.
constexpr command::Command COMMANDS[] = {
    routed<&storyboard::list_assets>(92, "list_assets", Mode::Sync, "", {"project_id"},
                                     ErrorRoad::DisplayText),
    routed<&storyboard::get_asset>(93, "get_asset", Mode::Sync, "", {"project_id", "asset_id"},
                                   ErrorRoad::DisplayText),
    routed<&create_asset>(94, "create_asset", Mode::Sync, "", {"input"}, ErrorRoad::DisplayText),
    routed<&create_asset_version>(95, "create_asset_version", Mode::Sync, "", {"input"},
                                  ErrorRoad::DisplayText),
    routed<&snapshot_asset_version>(96, "snapshot_asset_version", Mode::Sync, "", {"input"},
                                    ErrorRoad::DisplayText),
    routed<&update_asset>(97, "update_asset", Mode::Sync, "", {"input"}, ErrorRoad::DisplayText),
    routed<&update_asset_version>(98, "update_asset_version", Mode::Sync, "", {"input"},
                                  ErrorRoad::DisplayText),
    routed<&storyboard::update_asset_version_template_state>(
        99, "update_asset_version_template_state", Mode::Sync, "", {"input"},
        ErrorRoad::DisplayText),
    routed<&storyboard::update_asset_version_label>(100, "update_asset_version_label", Mode::Sync,
                                                    "", {"input"}, ErrorRoad::DisplayText),
    routed<&storyboard::delete_asset>(101, "delete_asset", Mode::Sync, "",
                                      {"project_id", "asset_id"}, ErrorRoad::DisplayText),
    routed<&delete_asset_version>(102, "delete_asset_version", Mode::Sync, "", {"input"},
                                  ErrorRoad::DisplayText),
    routed<&list_asset_categories>(103, "list_asset_categories", Mode::Sync, "", {"project_id"},
                                   ErrorRoad::DisplayText),
    routed<&create_asset_category>(104, "create_asset_category", Mode::Sync, "", {"input"},
                                   ErrorRoad::DisplayText),
    routed<&update_asset_category>(105, "update_asset_category", Mode::Sync, "", {"input"},
                                   ErrorRoad::DisplayText),
    routed<&reorder_asset_categories>(106, "reorder_asset_categories", Mode::Sync, "", {"input"},
                                      ErrorRoad::DisplayText),
    routed<&delete_asset_category>(107, "delete_asset_category", Mode::Sync, "",
                                   {"project_id", "id"}, ErrorRoad::DisplayText),
    routed<&list_storyboard_shots>(108, "list_storyboard_shots", Mode::Sync, "",
                                   {"project_id", "file_path"}, ErrorRoad::DisplayText),
    routed<&get_storyboard_shot>(109, "get_storyboard_shot", Mode::Sync, "",
                                 {"project_id", "shot_id"}),
    routed<&create_storyboard_shot>(110, "create_storyboard_shot", Mode::Sync, "", {"input"},
                                    ErrorRoad::DisplayText),
    routed<&update_storyboard_shot>(111, "update_storyboard_shot", Mode::Sync, "", {"input"},
                                    ErrorRoad::DisplayText),
    routed<&clear_storyboard_shot_bindings>(
        112, "clear_storyboard_shot_bindings", Mode::Sync,
        " Un-bind a shot's subject / location (and their pinned reference images). Additive "
        "companion to the frozen `update_storyboard_shot`, which can only ever set a binding, "
        "never clear one.",
        {"input"}, ErrorRoad::DisplayText),
    routed<&set_shot_pair_split>(
        113, "set_shot_pair_split", Mode::Sync,
        " Set (or clear, with `null`) where this pair's images turn over, in on-screen "
        "seconds.\n It is a companion of `update_storyboard_shot` for the same reason as "
        "`clear_storyboard_shot_bindings`: an update that reads null as leave-unchanged "
        "cannot make a column null, and null here is the meaningful \"back to half\". It "
        "always addresses the pair's start shot: the value means nothing on any other row, "
        "and the video screen writes the start shot's id from either half.",
        {"project_id", "shot_id", "split_secs"}, ErrorRoad::DisplayText),
    routed<&update_storyboard_shot_anchor>(114, "update_storyboard_shot_anchor", Mode::Sync, "",
                                           {"input"}, ErrorRoad::DisplayText),
    routed<&delete_storyboard_shot>(115, "delete_storyboard_shot", Mode::Sync, "",
                                    {"project_id", "shot_id"}, ErrorRoad::DisplayText),
    routed<&list_storyboard_shot_items>(116, "list_storyboard_shot_items", Mode::Sync, "",
                                        {"project_id", "shot_id"}, ErrorRoad::DisplayText),
    routed<&add_storyboard_shot_item>(117, "add_storyboard_shot_item", Mode::Sync, "", {"input"},
                                      ErrorRoad::DisplayText),
    routed<&update_storyboard_shot_item>(118, "update_storyboard_shot_item", Mode::Sync, "",
                                         {"input"}, ErrorRoad::DisplayText),
    routed<&delete_storyboard_shot_item>(119, "delete_storyboard_shot_item", Mode::Sync, "",
                                         {"project_id", "item_id"}, ErrorRoad::DisplayText),
};

}  // namespace
}  // namespace tolvane::storyboard::commands

namespace tolvane::storyboard {

// The span refers to a constexpr array with static storage, so it stays valid for the whole run
// and can be read even while other globals are being initialized. Callers share the one table and
// cannot change it.
std::span<const command::Command> command_table() {
    return commands::COMMANDS;
}

}  // namespace tolvane::storyboard
