/*
 * Keeps the crash-report decision in a small JSON file. Nothing is cached: each query reads the
 * file again, so a stored decision takes effect at the next call. Reading turns a failure into
 * consent, while storing reports it to the caller as text.
 */
#include "telemetry/telemetry_consent.hpp"

#include <filesystem>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"

namespace tolvane::telemetry {

namespace {

std::filesystem::path consent_file() {
    return paths::app_data_dir() / "telemetry-consent.json";
}

}  // namespace

bool crash_reporting_enabled() {
    const auto text = read_text_file(consent_file());
    if (!text) return true;
    const auto consent = json::from_text<TelemetryConsent>(*text);
    // Anything but a record with a boolean "crash_reporting" reads as consent.
    return consent ? consent->crash_reporting : true;
}

TelemetryConsent get_telemetry_consent() {
    return {.crash_reporting = crash_reporting_enabled()};
}

TextResult<void> set_telemetry_consent(const TelemetryConsent& consent) {
    const std::filesystem::path file = consent_file();
    std::error_code error;
    // A directory that already exists is not an error. This overload reports file system failures
    // through `error` instead of throwing, so they can become the returned text.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return std::unexpected("Failed to create dir: " +
                               IoError::from_error_code(error).message());
    }
    // Atomic, so that a failed write can never leave a half-written file.
    if (auto written = write_file_atomically(file, json::to_pretty_text(consent)); !written) {
        return std::unexpected("Write: " + written.error().io_text());
    }
    return {};
}

}  // namespace tolvane::telemetry
