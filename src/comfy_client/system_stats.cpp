/*
 * Asks a server for its system stats and turns the JSON into a connection record. The work is
 * split in two: fetch_system_stats does the network part and reports every failure, while
 * parse_system_stats takes any JSON and leaves out what it cannot read. A caller runs them in that
 * order and can treat a parsed record as proof that the server answered, not that it named a
 * version or a device.
 */
#include "comfy_client/system_stats.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// A member of the wrong type is treated like a missing one, so one odd value does not spoil the
// rest of the record.
std::optional<std::string> string_member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Whole MB of a byte count; a negative or fractional number is no count.
std::optional<std::uint64_t> megabytes(const nlohmann::json& device, const char* key) {
    if (!device.is_object()) return std::nullopt;
    const auto found = device.find(key);
    // The JSON parser stores non-negative integers as unsigned, so this one test turns away -1,
    // 1.5 and "12" alike.
    if (found == device.end() || !found->is_number_unsigned()) return std::nullopt;
    // The division rounds down: 8589934592 bytes give 8192, and 1048575 bytes give 0, which is
    // still a value and not null.
    return found->get<std::uint64_t>() / 1048576;
}

ComfyDeviceInfo device_info(const nlohmann::json& device) {
    return {
        .name = string_member(device, "name"),
        .vram_total_mb = megabytes(device, "vram_total"),
        .vram_free_mb = megabytes(device, "vram_free"),
        .torch_vram_total_mb = megabytes(device, "torch_vram_total"),
        .torch_vram_free_mb = megabytes(device, "torch_vram_free"),
    };
}

}  // namespace

KindedResult<nlohmann::json> fetch_system_stats(const ComfyServer& server) {
    const http::Response response = TRY(server.send({.url = "/system_stats"}, Limit::Quick));
    // The status is tested before parsing, so an HTML error page is reported by its status and not
    // as bad JSON.
    if (!response.is_success()) {
        return std::unexpected(fmt::format("{} answered {} — is that a ComfyUI instance?",
                                           server.base_url(), response.status_text()));
    }
    auto stats = json::parse(response.body);
    if (!stats) {
        return std::unexpected(fmt::format("{} did not return ComfyUI system stats: {}",
                                           server.base_url(), stats.error().message));
    }
    return std::move(*stats);
}

ComfyConnectionInfo parse_system_stats(const nlohmann::json& stats) {
    // `ok` does not depend on the content: stats of [] still give true, with no version and no
    // devices.
    ComfyConnectionInfo info{.ok = true};
    if (stats.is_object()) {
        if (const auto system = stats.find("system"); system != stats.end()) {
            info.version = string_member(*system, "comfyui_version");
        }
        if (const auto devices = stats.find("devices");
            devices != stats.end() && devices->is_array()) {
            // An entry that is not an object still adds a device with all fields null, so
            // positions match the server's list.
            for (const auto& device : *devices) info.devices.push_back(device_info(device));
        }
    }
    // front() on an empty vector is undefined, so without devices the flat fields keep their
    // initial values.
    if (!info.devices.empty()) {
        const ComfyDeviceInfo& first = info.devices.front();
        info.device_name = first.name;
        info.vram_total_mb = first.vram_total_mb;
        info.vram_free_mb = first.vram_free_mb;
        info.torch_vram_total_mb = first.torch_vram_total_mb;
        info.torch_vram_free_mb = first.torch_vram_free_mb;
    }
    return info;
}

}  // namespace tolvane::imagegen::comfy
