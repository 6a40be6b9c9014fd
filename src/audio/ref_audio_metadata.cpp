/*
 * Loads and saves the map behind the recordings' display names. Loading folds each failure into an
 * empty map, whereas updating needs to know why the map is empty: a missing file is simply
 * created, an unreadable one is set aside first. The lock covers writers only; readers rely on the
 * atomic replacement.
 */
#include "audio/ref_audio_metadata.hpp"

#include <mutex>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

std::mutex& metadata_lock() {
    static std::mutex lock;
    return lock;
}

enum class FileState { Missing, Unreadable, Read };

// The members are empty unless the state is Read.
struct LoadedMetadata {
    FileState state;
    RefAudioMetadata members;
};

LoadedMetadata read_metadata(const fs::path& path) {
    auto text = read_text_file(path);
    if (!text) {
        return {text.error().kind() == IoErrorKind::NotFound ? FileState::Missing
                                                             : FileState::Unreadable,
                {}};
    }
    auto members = json::from_text<RefAudioMetadata>(*text);
    if (!members) return {FileState::Unreadable, {}};
    return {FileState::Read, std::move(*members)};
}

}  // namespace

fs::path ref_audio_metadata_path() {
    return paths::voices_dir() / "metadata.json";
}

RefAudioMetadata load_ref_audio_metadata() {
    return read_metadata(ref_audio_metadata_path()).members;
}

void update_ref_audio_metadata(const std::function<void(RefAudioMetadata&)>& change) {
    // Held from the read to the write; otherwise two updates could start from the same map and the
    // later write would drop the earlier change. The mutex is not recursive, so change must not
    // call this function.
    const std::lock_guard guard(metadata_lock());
    const fs::path path = ref_audio_metadata_path();
    LoadedMetadata loaded = read_metadata(path);
    if (loaded.state == FileState::Unreadable) {
        // Kept for whoever wants its members back; without the move the
        // write below would replace it.
        const fs::path aside = path.parent_path() / ("metadata.json.unreadable-" + uuid_v4());
        // If the move fails, the update is given up before change runs.
        if (!rename_no_replace(path, aside)) return;
    }
    change(loaded.members);
    (void)write_file_atomically(path, json::to_pretty_text(loaded.members));
}

}  // namespace tolvane::audio
