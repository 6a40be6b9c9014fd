#pragma once
// Where downloaded model files may go and the temporary names they are
// written under. Pure path work except resolve_download_destination, which
// reads the file system to follow links.

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::model_download {

// The application directory's `ckpt` folder, the one home of model files.
std::filesystem::path ckpt_dir(const std::filesystem::path& app_dir);

// `dest` made absolute (against the working directory), with "." and ".."
// folded and every link of the part that exists followed, provided the result
// lies strictly inside `ckpt` (itself resolved the same way). Anything else is
// refused with "Invalid destination '{dest}': model files are written only
// inside {ckpt}", so neither "..", an absolute path elsewhere nor a link
// pointing out can make a download write outside the folder.
TextResult<std::filesystem::path> resolve_download_destination(const std::filesystem::path& ckpt,
                                                               const std::filesystem::path& dest);

// The destination with its extension replaced by "tmp": the part of the last
// component after its last "." when that "." is not the first character;
// without one, ".tmp" is appended (voices/af_sky -> voices/af_sky.tmp,
// a.tar.gz -> a.tar.tmp, .cache -> .cache.tmp).
std::filesystem::path extension_replaced_temp(const std::filesystem::path& dest);

// The destination with ".tmp" appended (models/x.onnx -> models/x.onnx.tmp).
std::filesystem::path appended_temp(const std::filesystem::path& dest);

}  // namespace tolvane::model_download
