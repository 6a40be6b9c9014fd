#pragma once
// Whether the webview may render with the GPU. WebKit reaches the GPU through
// a DRM render node; a machine without one (a virtual display such as Xvfb, a
// container) leaves it a software GL, whose GPU raster path has crashed the
// web process, so there the web process paints on the CPU instead.
//
// Threads: any; reads the file system only.

#include <filesystem>

namespace tolvane::shell {

enum class GpuRendering { Available, Unavailable };

// Available when `dri_folder` holds a render node ("renderD" followed by its
// number) that this process may open for reading and writing; a missing or
// unreadable folder counts as no GPU.
GpuRendering gpu_rendering(const std::filesystem::path& dri_folder);

}  // namespace tolvane::shell
