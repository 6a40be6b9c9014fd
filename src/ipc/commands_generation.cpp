// Signatures of the generation commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "imagegen/comfy/records.hpp"
#include "imagegen/figcount/records.hpp"
#include "imagegen/records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument generate_asset_reference_args[] = {{"input"}};
constexpr Argument list_shot_generations_args[] = {{"project_id"}, {"shot_id"}};
constexpr Argument read_shot_generation_args[] = {{"project_id"}, {"generation_id"}};
constexpr Argument delete_shot_generation_args[] = {{"project_id"}, {"generation_id"}};
constexpr Argument generate_shot_image_args[] = {{"input"}};
constexpr Argument backfill_shot_generation_thumbnails_args[] = {{"project_id"}};
constexpr Argument generate_shot_video_args[] = {{"input"}};
constexpr Argument list_shot_video_generations_args[] = {{"project_id"}, {"shot_id"}};
constexpr Argument read_shot_video_generation_args[] = {{"project_id"}, {"generation_id"}};
constexpr Argument delete_shot_video_generation_args[] = {{"project_id"}, {"generation_id"}};
constexpr Argument set_shot_chosen_video_generation_args[] = {
    {"project_id"}, {"shot_id"}, {"generation_id"}};
constexpr Argument flux_check_models_args[] = {{"variant"}};
constexpr Argument flux_generate_args[] = {{"prompt"},    {"width"},  {"height"},
                                           {"num_steps"}, {"seed"},   {"guidance_scale"},
                                           {"loras"},     {"variant"}};
constexpr Argument flux_generate_img2img_args[] = {
    {"prompt"},           {"width"}, {"height"}, {"num_steps"}, {"seed"}, {"guidance_scale"},
    {"reference_images"}, {"loras"}, {"variant"}};
constexpr Argument cloud_imagegen_test_args[] = {{"prompt"}, {"size"}, {"references"}};
constexpr Argument comfy_save_settings_args[] = {{"settings"}};
constexpr Argument comfy_test_connection_args[] = {{"base_url"}};
constexpr Argument comfy_import_workflow_args[] = {{"name"}, {"api_json"}, {"ui_json"}};
constexpr Argument comfy_delete_workflow_args[] = {{"id"}};
constexpr Argument comfy_create_workflow_args[] = {{"input"}};
constexpr Argument comfy_push_workflow_args[] = {{"workflow_id"}};
constexpr Argument comfy_workflow_spliceable_args[] = {{"workflow_id"}};
constexpr Argument figcount_set_enabled_args[] = {{"enabled"}};

constexpr CommandLine LINES[] = {
    {125, "generate_asset_reference", Mode::Async, "generation", "",
     std::span<const Argument>(generate_asset_reference_args),
     &describe<Fallible<tolvane::storyboard::AssetReferenceImage>,
               tolvane::storyboard::GenerateAssetReferenceInput>},
    {127, "list_shot_generations", Mode::Sync, "generation", "",
     std::span<const Argument>(list_shot_generations_args),
     &describe<Fallible<std::vector<tolvane::storyboard::StoryboardShotGeneration>>, std::string,
               std::string>},
    {128, "read_shot_generation", Mode::Sync, "generation", "",
     std::span<const Argument>(read_shot_generation_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {129, "delete_shot_generation", Mode::Sync, "generation", "",
     std::span<const Argument>(delete_shot_generation_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {130, "generate_shot_image", Mode::Async, "generation", "",
     std::span<const Argument>(generate_shot_image_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShotGeneration>,
               tolvane::storyboard::GenerateShotImageInput>},
    {131, "backfill_shot_generation_thumbnails", Mode::Async, "generation",
     " Write the missing `<generation_id>.thumb.jpg` sidecars for a project's existing shot "
     "generations. Idempotent — a second call over the same project returns 0. Returns how many "
     "were written. Filesystem only: no rows are read or written, so a project whose SQLite is "
     "busy (or mid-render) is safe to backfill.",
     std::span<const Argument>(backfill_shot_generation_thumbnails_args),
     &describe<Fallible<std::uint32_t>, std::string>},
    {132, "generate_shot_video", Mode::Async, "generation", "",
     std::span<const Argument>(generate_shot_video_args),
     &describe<Fallible<tolvane::storyboard::StoryboardShotVideoGeneration>,
               tolvane::storyboard::GenerateShotVideoInput>},
    {133, "list_shot_video_generations", Mode::Sync, "generation", "",
     std::span<const Argument>(list_shot_video_generations_args),
     &describe<Fallible<std::vector<tolvane::storyboard::StoryboardShotVideoGeneration>>,
               std::string, std::string>},
    {134, "read_shot_video_generation", Mode::Sync, "generation",
     " The clip as a data URL (a text that begins \"data:video/mp4;base64,\"): the video twin of "
     "`read_shot_generation`.",
     std::span<const Argument>(read_shot_video_generation_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {135, "delete_shot_video_generation", Mode::Sync, "generation", "",
     std::span<const Argument>(delete_shot_video_generation_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {136, "set_shot_chosen_video_generation", Mode::Sync, "generation",
     " Sets or clears the shot's chosen clip; a null `generation_id` clears it.",
     std::span<const Argument>(set_shot_chosen_video_generation_args),
     &describe<Fallible<Unit>, std::string, std::string, std::optional<std::string>>},
    {184, "flux_list_loras", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<std::vector<std::string>>>},
    {185, "flux_check_models", Mode::Async, "shell", "",
     std::span<const Argument>(flux_check_models_args), &describe<Fallible<bool>, std::string>},
    {186, "flux_generate", Mode::Async, "shell", "", std::span<const Argument>(flux_generate_args),
     &describe<Fallible<std::vector<std::uint8_t>>, std::string, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint64_t, std::optional<float>,
               std::vector<std::tuple<std::string, float>>, std::string>},
    {187, "flux_generate_img2img", Mode::Async, "shell", "",
     std::span<const Argument>(flux_generate_img2img_args),
     &describe<Fallible<std::vector<std::uint8_t>>, std::string, std::uint32_t, std::uint32_t,
               std::uint32_t, std::uint64_t, std::optional<float>,
               std::vector<std::tuple<std::vector<std::uint8_t>, std::uint32_t, std::uint32_t>>,
               std::vector<std::tuple<std::string, float>>, std::string>},
    {188, "denoise_download", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {189, "denoise_delete", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {190, "denoise_status", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::imagegen::DenoiseStatus>>},
    {191, "cloud_imagegen_test", Mode::Async, "generation",
     " Tests the cloud image-generation endpoint directly from the web interface: it sends what "
     "the storyboard pipeline sends (the prompt, several references and the size) but bypasses any "
     "shot or project. Each reference is the bytes of one PNG image.",
     std::span<const Argument>(cloud_imagegen_test_args),
     &describe<Fallible<std::vector<std::uint8_t>>, std::string, std::optional<std::string>,
               std::vector<std::vector<std::uint8_t>>>},
    {192, "comfy_get_settings", Mode::Sync, "shell", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::imagegen::comfy::ComfySettings>>},
    {193, "comfy_save_settings", Mode::Sync, "ComfyUI client", "",
     std::span<const Argument>(comfy_save_settings_args),
     &describe<Fallible<tolvane::imagegen::comfy::ComfySettings>,
               tolvane::imagegen::comfy::ComfySettings>},
    {194, "comfy_test_connection", Mode::Async, "ComfyUI client",
     " Probes an instance without saving it (the Settings \"Test connection\" button). It never "
     "answers with an error: a failure comes back as `ok` false plus the reason, so that the "
     "interface shows it inline rather than as a failed command.",
     std::span<const Argument>(comfy_test_connection_args),
     &describe<Fallible<tolvane::imagegen::comfy::ComfyConnectionInfo>, std::string>},
    {195, "comfy_import_workflow", Mode::Sync, "ComfyUI client",
     " Import an API-format workflow. `ui_json` is the optional companion *save* file, stored for "
     "the later in-app graph renderer and never parsed today.",
     std::span<const Argument>(comfy_import_workflow_args),
     &describe<Fallible<tolvane::imagegen::comfy::ComfyWorkflowInfo>, std::string, std::string,
               std::optional<std::string>>},
    {196, "comfy_list_workflows", Mode::Sync, "ComfyUI client",
     " The user's imports plus the built-in templates — what the Settings picker lists and what "
     "auto-selection chooses from.",
     std::span<const Argument>(),
     &describe<Fallible<std::vector<tolvane::imagegen::comfy::ComfyWorkflowInfo>>>},
    {197, "comfy_delete_workflow", Mode::Sync, "shell", "",
     std::span<const Argument>(comfy_delete_workflow_args), &describe<Fallible<Unit>, std::string>},
    {198, "comfy_list_installed_models", Mode::Async, "ComfyUI client",
     " What the configured instance has installed, for the \"Create workflow\" pickers. It reads "
     "the settings itself (there is no address argument), like `comfy_gpu_status` and unlike "
     "`comfy_test_connection`. It never answers with an error: a failure is `ok` false plus a "
     "reason on the record, so that the section shows it inline with a Retry instead of failing "
     "the whole pane.",
     std::span<const Argument>(),
     &describe<Fallible<tolvane::imagegen::comfy::ComfyInstalledModels>>},
    {199, "comfy_create_workflow", Mode::Async, "ComfyUI workflows",
     " Builds a workflow from the wizard's choices and stores it in the library. Its error text is "
     "shown to the user verbatim, exactly like an import rejection; every error text that this "
     "path can produce is written for the person who filled in the form.",
     std::span<const Argument>(comfy_create_workflow_args),
     &describe<Fallible<tolvane::imagegen::comfy::ComfyWorkflowInfo>,
               tolvane::imagegen::comfy::ComfyCreateWorkflowInput>},
    {200, "comfy_push_workflow", Mode::Async, "ComfyUI client",
     " Loads one library workflow onto the configured instance. Its error text is shown verbatim "
     "on the workflow's row, exactly like an import or create rejection: this is an action the "
     "user took, not a background read.",
     std::span<const Argument>(comfy_push_workflow_args),
     &describe<Fallible<tolvane::imagegen::comfy::ComfyPushResult>, std::string>},
    {201, "comfy_workflow_push_status", Mode::Async, "ComfyUI client",
     " Which library workflows the instance already holds. It never answers with an error: a "
     "failure rides the record as `ok` false plus a reason, and the interface then hides the "
     "affordance instead of showing the failure, so that an unreachable instance does not degrade "
     "the rows.",
     std::span<const Argument>(), &describe<Fallible<tolvane::imagegen::comfy::ComfyPushStatus>>},
    {202, "comfy_interrupt", Mode::Async, "ComfyUI client",
     " Cancels whatever the configured instance is currently rendering. A debugging aid that the "
     "web interface does not call.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {203, "comfy_workflow_spliceable", Mode::Sync, "ComfyUI client",
     " Whether this one workflow can carry a compiled shot. The compiled panel asks it for the "
     "pinned workflow only, so that it can disable Generate with a reason instead of letting the "
     "user watch a failing render appear. It is not a field of `comfy_list_workflows`, which "
     "parses no workflow graph, whereas this answer costs one parse.",
     std::span<const Argument>(comfy_workflow_spliceable_args),
     &describe<Value<bool>, std::string>},
    {204, "figcount_status", Mode::Async, "figure-count gate", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::imagegen::figcount::FigcountStatus>>},
    {205, "figcount_set_enabled", Mode::Async, "figure-count gate",
     " Persist the gate switch. Deliberately NOT conditioned on `installed`: the flag is only ever "
     "read together with a models-present check, so persisting it early is harmless, and refusing "
     "it here would make the Settings toggle racy against a download finishing.",
     std::span<const Argument>(figcount_set_enabled_args),
     &describe<Fallible<tolvane::imagegen::figcount::FigcountStatus>, bool>},
    {206, "figcount_download_models", Mode::Async, "figure-count gate",
     " Downloads the pair of detector models (model id \"artscore\") from the Tolvane cloud "
     "service through a presigned download into the figure-count model directory (the `path` of "
     "`FigcountStatus`), verifies both pinned SHA-256 digests, and only then turns the gate's "
     "switch (`figcountEnabled` of `ComfySettings`) on. It requires a signed-in user: without a "
     "token the download is refused with \"Not authenticated — cannot download model\". One run at "
     "a time: a second call while a run is under way fails at once instead of interleaving its "
     "writes with the first.",
     std::span<const Argument>(), &describe<Fallible<tolvane::imagegen::figcount::FigcountStatus>>},
};

}  // namespace

std::span<const CommandLine> generation_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
