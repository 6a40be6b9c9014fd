/*
 * Loads, cleans and stores the ComfyUI settings as one whole record. Both ways of saving take the
 * mutex and end in save_locked, which normalises the record before it reaches the disk. Loading
 * takes no lock and relies on the atomic write to find either the old file or the new one. Callers
 * that change a single field go through update_settings, because save_settings replaces the whole
 * record with what it is given.
 */
#include "comfy_client/settings_store.hpp"

#include <mutex>
#include <system_error>

#include "comfy_client/base_url.hpp"
#include "infra/atomic_write.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view FILE_NAME = "comfy_settings.json";

// One writer at a time in this process: the figure-count gate's switch and
// the Settings screen both save, and each must see the other's change.
std::mutex& settings_mutex() {
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive at once.
    static std::mutex mutex;
    return mutex;
}

// Only a zero-length pin becomes null. A pin of blanks is stored as it is, and pinned_workflow_id
// disregards it when reading.
std::optional<std::string> null_when_empty(const std::optional<std::string>& pin) {
    if (pin && pin->empty()) return std::nullopt;
    return pin;
}

// Writes `stored` into `app_dir` as the file, making the folder first.
KindedResult<void> write_settings_file(const std::filesystem::path& app_dir,
                                       const ComfySettings& stored) {
    std::error_code error;
    // A folder that already exists is no error here, so this runs before every write.
    std::filesystem::create_directories(app_dir, error);
    if (error) {
        return std::unexpected(Rejection::os_failure(
            "Failed to create app data directory: " + error.message(), error));
    }
    const auto written = write_file_atomically(app_dir / FILE_NAME, json::to_pretty_text(stored));
    if (!written) {
        return std::unexpected(Rejection::app_failure(
            "Failed to write ComfyUI settings: " + written.error().io_text(), written.error()));
    }
    return {};
}

// The caller must hold settings_mutex. This function does not lock, because update_settings
// already owns the mutex and a std::mutex cannot be taken twice by one thread. A VRAM floor of 0
// turns into null, while a floor that is already null compares unequal to 0 and stays null.
KindedResult<ComfySettings> save_locked(const std::filesystem::path& app_dir,
                                        const ComfySettings& settings) {
    std::string base_url;
    // A blank address is valid and skips normalisation. Any other address must normalise, or TRY
    // returns the error before the file is touched.
    if (!trim_unicode_space(settings.base_url).empty()) {
        base_url = TRY(normalize_base_url(settings.base_url));
    }
    // Every field is listed: one left out would be dropped on every save.
    ComfySettings stored{
        .enabled = settings.enabled,
        .base_url = std::move(base_url),
        .default_workflow_id = null_when_empty(settings.default_workflow_id),
        .default_video_workflow_id = null_when_empty(settings.default_video_workflow_id),
        .workflow_overrides = settings.workflow_overrides,
        .figcount_enabled = settings.figcount_enabled,
        .configured = true,
        .coordinate_gpu = settings.coordinate_gpu,
        .min_free_before_render_mb = settings.min_free_before_render_mb == 0u
                                         ? std::nullopt
                                         : settings.min_free_before_render_mb,
    };
    // The cleaned record is returned only once it is on disk, so callers should carry on with it
    // rather than with what they passed in.
    TRY(write_settings_file(app_dir, stored));
    return stored;
}

}  // namespace

ComfySettings fresh_install_settings() {
    return ComfySettings{.enabled = false, .base_url = "http://127.0.0.1:8188"};
}

ComfySettings load_settings(const std::filesystem::path& app_dir) {
    const std::filesystem::path path = app_dir / FILE_NAME;
    // Starting from the defaults means a missing file and an unparsable one both leave a usable
    // record. Only the second is logged.
    ComfySettings settings = fresh_install_settings();
    if (auto text = read_text_file(path)) {
        if (auto parsed = json::from_text<ComfySettings>(*text)) {
            settings = std::move(*parsed);
        } else {
            log::write(log::Level::Warn, "comfy",
                       "comfy_settings.json is unreadable — falling back to defaults",
                       {{"error", parsed.error().message}, {"path", path.string()}});
        }
    }
    std::error_code error;
    // Set last, so that it overrides whatever the file or the defaults say. An unparsable file
    // therefore gives default values with `configured` true. The error_code overload does not
    // throw, and a failed check counts as false.
    settings.configured = std::filesystem::exists(path, error);
    return settings;
}

KindedResult<ComfySettings> save_settings(const std::filesystem::path& app_dir,
                                          const ComfySettings& settings) {
    const std::scoped_lock lock(settings_mutex());
    return save_locked(app_dir, settings);
}

KindedResult<ComfySettings> update_settings(const std::filesystem::path& app_dir,
                                            const std::function<void(ComfySettings&)>& change) {
    const std::scoped_lock lock(settings_mutex());
    ComfySettings settings = load_settings(app_dir);
    // `change` runs with the mutex held, so it must not call save_settings or update_settings
    // itself. With no readable file it starts from the fresh-install values.
    change(settings);
    return save_locked(app_dir, settings);
}

std::optional<std::string> pinned_workflow_id(const ComfySettings& settings) {
    if (!settings.default_workflow_id) return std::nullopt;
    // The view points into `settings`, so it is copied into a string before it leaves. A pin of "
    // a " yields "a".
    const std::string_view pin = trim_unicode_space(*settings.default_workflow_id);
    if (pin.empty()) return std::nullopt;
    return std::string(pin);
}

}  // namespace tolvane::imagegen::comfy
