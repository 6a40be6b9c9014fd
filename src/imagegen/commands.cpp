// Image generation's command table. The row commands are synchronous: each is
// one short transaction, or one file read, on its own connection.

#include "imagegen/commands.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "imagegen/asset_reference_run.hpp"
#include "imagegen/cloud_render.hpp"
#include "imagegen/generation_services.hpp"
#include "imagegen/generation_thumbnail.hpp"
#include "imagegen/reference_upload.hpp"
#include "imagegen/shot_image_run.hpp"
#include "imagegen/shot_video_run.hpp"
#include "imagegen/stored_media_data_url.hpp"
#include "imagegen_cloud/generate_image.hpp"
#include "infra/runtime.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_edits.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_videos.hpp"

namespace tolvane::imagegen {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;
using std::string_view;

// Both parameters are string views, so the compiler would not notice a swap: their order must
// match the names in the function's table row, project_id and then shot_id. The same holds for the
// other wrappers here that take two ids.
Result<std::vector<storyboard::StoryboardShotGeneration>> list_shot_generations(
    string_view project_id, string_view shot_id) {
    return storyboard::load_shot_generations(project_id, shot_id);
}

// The second id names a generation, not a shot, and an error from the storage call is returned
// unchanged.
Result<void> delete_shot_generation(string_view project_id, string_view generation_id) {
    return storyboard::delete_shot_generation_inner(project_id, generation_id);
}

// Files only: safe while the database is busy or a render is running.
command::Deferred<TextResult<std::uint32_t>> backfill_shot_generation_thumbnails(
    string_view project_id, Runtime& runtime) {
    // Worked out before the task starts and captured by value. project_id is only a view, and its
    // text may be gone by the time the blocking pool runs the work.
    const auto shots_dir = storyboard::shot_images_dir(project_id);
    return command::Deferred<TextResult<std::uint32_t>>::after(
        runtime.spawn_blocking([shots_dir] { return backfill_generation_thumbnails(shots_dir); }),
        [](Result<std::uint32_t> written) -> TextResult<std::uint32_t> {
            // This failure belongs to the task as a whole. It is turned into a sentence here
            // because the command answers plain text errors.
            if (!written)
                return std::unexpected("thumbnail backfill did not finish: " +
                                       written.error().display());
            return *written;
        });
}

// A null or absent generationId clears the shot's chosen clip.
Result<void> set_chosen_video(string_view project_id, string_view shot_id,
                              const std::optional<std::string>& generation_id) {
    // The optional is passed on as it came, so that "no clip" reaches the storage call as a
    // request of its own and not as an empty id.
    return storyboard::set_shot_chosen_video_generation(project_id, shot_id, generation_id);
}

// The ids travel as one list and are handed over in a single call; looping over them here would
// undo the point of the batched command.
Result<std::vector<storyboard::AssetReferenceImage>> list_asset_reference_images_for_versions(
    std::string_view project_id, const std::vector<std::string>& asset_version_ids) {
    return storyboard::list_reference_images_for_versions(project_id, asset_version_ids);
}

Result<void> delete_asset_reference_image(std::string_view project_id, std::string_view image_id) {
    return storyboard::delete_reference_image(project_id, image_id);
}

// The file work runs on the blocking pool, which answers when it is done.
command::Deferred<Result<storyboard::AssetReferenceImage>> upload_asset_reference_image(
    const storyboard::UploadAssetReferenceImageInput& input, Runtime& runtime) {
    // Returns the pending answer without waiting for it, in keeping with the Mode::Async of its
    // table row.
    return upload_reference_image(input, runtime);
}

// Named as their commands; the runs they answer for share the names one namespace up. A
// run's failure cause matters to the tool bridge only: a command answers its AppError.
namespace bodies {

// Returns only when the run has ended, which is why its row uses Mode::Waiting. The imagegen::
// qualifier is needed, since the bare name would also find this very function.
Result<storyboard::AssetReferenceImage> generate_asset_reference(
    const storyboard::GenerateAssetReferenceInput& input, GenerationServices& services) {
    return without_cause(imagegen::generate_asset_reference(input, services));
}

// Works like the wrapper above, for a shot's still image: the qualified call does the run and
// without_cause reduces its failure to the error a command answers.
Result<storyboard::StoryboardShotGeneration> generate_shot_image(
    const storyboard::GenerateShotImageInput& input, GenerationServices& services) {
    return without_cause(imagegen::generate_shot_image(input, services));
}

}  // namespace bodies

// The cloud endpoint on its own, with the size text as given and no project.
command::Deferred<KindedResult<std::vector<std::uint8_t>>> cloud_imagegen_test(
    const std::string& prompt, const std::optional<std::string>& size,
    const std::vector<std::vector<std::uint8_t>>& references, GenerationServices& services) {
    // The references start empty and are filled by the loop below; the last member is left unset.
    cloud::CloudImageRequest request{prompt, size, {}, std::nullopt};
    // Each reference is copied by its iterators, so zero bytes inside a PNG survive. The order is
    // kept, an empty list sends no references, and an empty reference still takes up an entry.
    for (const auto& reference : references)
        request.references.emplace_back(reference.begin(), reference.end());
    // The request is moved into the task, so nothing may read it afterwards. The function returns
    // while the request is pending, and the second argument converts the answer once it is there.
    return command::Deferred<KindedResult<std::vector<std::uint8_t>>>::after(
        cloud_request_task(services, std::move(request)),
        [](Result<KindedResult<std::string>> answer) -> KindedResult<std::vector<std::uint8_t>> {
            // The answer carries two layers of failure, the task's own and the endpoint's.
            // cloud_answer folds them into one, and TRY returns that error from the lambda, so the
            // copy below runs only for a real picture.
            const std::string picture = TRY(cloud_answer(std::move(answer)));
            // The picture arrives as text holding raw bytes, while the command answers a byte
            // vector.
            return std::vector<std::uint8_t>(picture.begin(), picture.end());
        });
}

// Each row ties a function to a number, a command name, a mode, a help text and its parameter
// names, which follow the order of the function's parameters. Entries made with managed are
// objects the application supplies, not the caller. The command name is the quoted text and may
// differ from the function: set_chosen_video answers set_shot_chosen_video_generation. The two
// rows without an ErrorRoad are those for the thumbnail backfill and the cloud test, which answer
// TextResult and KindedResult.
constexpr command::Command COMMANDS[] = {
    routed<&storyboard::list_asset_reference_images>(120, "list_asset_reference_images", Mode::Sync,
                                                     "", {"project_id", "asset_version_id"},
                                                     ErrorRoad::DisplayText),
    routed<&list_asset_reference_images_for_versions>(
        121, "list_asset_reference_images_for_versions", Mode::Sync,
        " Batched variant. One IPC + one DB roundtrip for an arbitrary set of version ids. "
        "The storyboard Library uses this to avoid N `list_*` IPCs when it opens.",
        {"project_id", "asset_version_ids"}, ErrorRoad::DisplayText),
    routed<&read_asset_reference_image>(122, "read_asset_reference_image", Mode::Sync, "",
                                        {"project_id", "image_id"}, ErrorRoad::DisplayText),
    routed<&storyboard::update_asset_reference_image>(
        123, "update_asset_reference_image", Mode::Sync, "", {"input"}, ErrorRoad::DisplayText),
    routed<&delete_asset_reference_image>(124, "delete_asset_reference_image", Mode::Sync, "",
                                          {"project_id", "image_id"}, ErrorRoad::DisplayText),
    // The run waits for the render on a thread of its own; the services come from the set-up hook.
    routed<&bodies::generate_asset_reference>(125, "generate_asset_reference", Mode::Waiting, "",
                                              {"input", managed("services")},
                                              ErrorRoad::DisplayText),
    routed<&upload_asset_reference_image>(126, "upload_asset_reference_image", Mode::Async, "",
                                          {"input", managed("runtime")}, ErrorRoad::DisplayText),
    routed<&list_shot_generations>(127, "list_shot_generations", Mode::Sync, "",
                                   {"project_id", "shot_id"}, ErrorRoad::DisplayText),
    routed<&read_shot_generation>(128, "read_shot_generation", Mode::Sync, "",
                                  {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&delete_shot_generation>(129, "delete_shot_generation", Mode::Sync, "",
                                    {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&bodies::generate_shot_image>(130, "generate_shot_image", Mode::Waiting, "",
                                         {"input", managed("services")}, ErrorRoad::DisplayText),
    routed<&backfill_shot_generation_thumbnails>(
        131, "backfill_shot_generation_thumbnails", Mode::Async,
        " Write the missing `<generation_id>.thumb.jpg` sidecars for a project's existing "
        "shot generations. Idempotent — a second call over the same project returns 0. "
        "Returns how many were written. Filesystem only: no rows are read or written, so a "
        "project whose SQLite is busy (or mid-render) is safe to backfill.",
        {"project_id", managed("runtime")}),
    routed<&generate_shot_video>(132, "generate_shot_video", Mode::Async, "",
                                 {"input", managed("services")}, ErrorRoad::DisplayText),
    routed<&storyboard::list_shot_video_generations>(133, "list_shot_video_generations", Mode::Sync,
                                                     "", {"project_id", "shot_id"},
                                                     ErrorRoad::DisplayText),
    routed<&read_shot_video_generation>(
        134, "read_shot_video_generation", Mode::Sync,
        " The clip as a data URL (a text that begins \"data:video/mp4;base64,\"): the video "
        "twin of `read_shot_generation`.",
        {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&storyboard::delete_shot_video_generation>(
        135, "delete_shot_video_generation", Mode::Sync, "", {"project_id", "generation_id"},
        ErrorRoad::DisplayText),
    routed<&set_chosen_video>(
        136, "set_shot_chosen_video_generation", Mode::Sync,
        " Sets or clears the shot's chosen clip; a null `generation_id` clears it.",
        {"project_id", "shot_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&cloud_imagegen_test>(
        191, "cloud_imagegen_test", Mode::Async,
        " Tests the cloud image-generation endpoint directly from the web interface: it sends "
        "what the storyboard pipeline sends (the prompt, several references and the size) but "
        "bypasses any shot or project. Each reference is the bytes of one PNG image.",
        {"prompt", "size", "references", managed("services")}),
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run of the
// program. Its length comes from the array, so a new row needs no count changed.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen
