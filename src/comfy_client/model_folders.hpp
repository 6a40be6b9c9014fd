#pragma once
// The model files the server has installed, folder by folder, from GET
// /models/<folder> under the quick limit.
//
// list_models_in_folder errors: "No response from {base} within 5s.",
// "Could not reach {base}: {error}", "ComfyUI /models/{folder} answered
// {status}" (any status outside 200 to 299 but 404, which is a folder with
// nothing in it), "{base} did not return a model list for '{folder}':
// {reason}". fetch_model_folders never fails itself: each folder's answer is
// its own, and one folder's failure cancels none of the others.
// Threads: any but a thread of the executor the folders are posted to;
// blocking.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "comfy_client/comfy_server.hpp"

namespace tolvane {
class Executor;
}

namespace tolvane::imagegen::comfy {

// The file names of a listing in the server's order, duplicates kept: each
// string entry, or an object entry's string "name", trimmed of Unicode white
// space, empty ones dropped. Anything but an array lists nothing.
std::vector<std::string> model_names_from_listing(const nlohmann::json& listing);

KindedResult<std::vector<std::string>> list_models_in_folder(const ComfyServer& server,
                                                             std::string_view folder);

// The folders asked for, in the order of their answers below.
inline constexpr std::array<std::string_view, 5> MODEL_FOLDERS = {"checkpoints", "diffusion_models",
                                                                  "text_encoders", "vae", "loras"};

using FolderListings = std::array<KindedResult<std::vector<std::string>>, MODEL_FOLDERS.size()>;

// The five folders listed at the same time on `server`, each posted to
// `listings`; returns once all five have answered.
FolderListings fetch_model_folders(const ComfyServer& server, Executor& listings);

}  // namespace tolvane::imagegen::comfy
