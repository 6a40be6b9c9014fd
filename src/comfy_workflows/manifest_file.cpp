#include "comfy_workflows/manifest_file.hpp"

#include <fmt/format.h>

#include "comfy_workflows/stored_file.hpp"
#include "infra/json/codec.hpp"
#include "infra/text_file.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view FILE_NAME = "manifest.json";

}  // namespace

TextResult<WorkflowManifest> read_manifest(const std::filesystem::path& folder) {
    const auto text = read_text_file(folder / FILE_NAME);
    if (!text) return std::unexpected("Workflow manifest is unreadable: " + text.error().message());
    auto manifest = json::from_text<WorkflowManifest>(*text);
    if (!manifest)
        return std::unexpected("Workflow manifest is corrupt: " + manifest.error().display());
    // A folder copied by hand keeps the original's manifest; listing it would
    // show one id twice, and reading it would read the original.
    if (manifest->id != folder.filename().string()) {
        return std::unexpected(fmt::format(
            "Workflow manifest is corrupt: it names the workflow '{}', not its folder '{}'",
            manifest->id, folder.filename().string()));
    }
    return std::move(*manifest);
}

TextResult<void> write_manifest(const std::filesystem::path& folder,
                                const WorkflowManifest& manifest) {
    return store_file(folder / FILE_NAME, json::to_pretty_text(manifest),
                      "Failed to write the workflow manifest: ");
}

}  // namespace tolvane::imagegen::comfy
