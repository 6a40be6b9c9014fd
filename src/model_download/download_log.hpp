#pragma once
// The download routine's log lines: target "model_download", no event code,
// sizes in mebibytes (bytes / 1048576) shown with one decimal.

#include <cstdint>
#include <string_view>

#include "infra/log.hpp"

namespace tolvane::model_download {

inline constexpr std::string_view DOWNLOAD_LOG_TARGET = "model_download";

inline double mebibytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

inline void download_log(log::Level level, std::string_view message,
                         std::initializer_list<log::Field> fields = {}) {
    log::write(level, DOWNLOAD_LOG_TARGET, message, fields);
}

}  // namespace tolvane::model_download
