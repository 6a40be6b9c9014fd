// ComfyUI workflows from outside: an API export read as the library imports
// it, and its conversion to the editor's format as "Load to ComfyUI" makes it,
// against node schemas as an instance's /object_info answers them. The input
// is the workflow's text, a NUL byte, and a JSON object of class names to
// their schemas; without the NUL there are no schemas.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comfy_workflows/ui_format.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "infra/json/codec.hpp"
#include "infra/log_setup.hpp"

// Off: the warnings of a broken workflow would bury the driver's own lines.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tolvane::log::setup_logging({.environment = {.log_level = "off"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    using namespace tolvane::imagegen::comfy;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view workflow = input.substr(0, nul);
    const std::string_view schema_text =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    (void)parse_api_workflow(workflow);
    auto parsed = json::parse(workflow);
    if (!parsed) return 0;
    const nlohmann::json graph = unwrap_prompt_envelope(std::move(*parsed));
    if (!graph_class_types(graph)) return 0;
    const nlohmann::json schemas = nlohmann::json::parse(schema_text, nullptr, false);
    if (schemas.is_discarded()) return 0;
    if (const auto document = api_to_ui_document(graph, schemas, "ab12")) {
        (void)pushed_source_sha256(json::write_pretty(*document));
    }
    return 0;
}
