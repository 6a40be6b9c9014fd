/*
 * Answers from memory when the stamps of a document and its sidecar equal those stored with its
 * ids; otherwise it calls `read` and stores the result if both files have been quiet long enough.
 * The store is one process-wide map behind a mutex, which is held for lookups and inserts but not
 * while `read` runs, so two threads may read the same document at once.
 */
#include "documents/remembered_paragraph_ids.hpp"

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tolvane::project::tiptap {
namespace {

// Documents kept at most; the first past it starts the memory afresh.
constexpr std::size_t MOST_KEPT = 1024;

struct Kept {
    FileStamp document;
    FileStamp sidecar;
    ParagraphIdSet ids;
};

std::chrono::nanoseconds since_epoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Whether the file has had its last change longer than QUIET_PERIOD ago.
bool settled(const FileStamp& stamp, std::chrono::nanoseconds now) {
    // A missing sidecar is no obstacle to keeping the ids: when it appears, its stamp stops being
    // equal and the entry is dropped.
    if (!stamp.present) return true;
    // With a last change at 10.0 s, ids whose read ends at 11.5 s are returned but not kept; from
    // 12.0 s on they are kept.
    return stamp.modified + QUIET_PERIOD <= now && stamp.changed + QUIET_PERIOD <= now;
}

class Memory {
public:
    std::optional<ParagraphIdSet> find(const std::string& key, const FileStamp& document,
                                       const FileStamp& sidecar) {
        const std::lock_guard lock(m_mutex);
        const auto found = m_kept.find(key);
        if (found == m_kept.end()) return std::nullopt;
        if (found->second.document == document && found->second.sidecar == sidecar) {
            return found->second.ids;
        }
        m_kept.erase(found);
        return std::nullopt;
    }

    void keep(const std::string& key, Kept kept) {
        const std::lock_guard lock(m_mutex);
        if (m_kept.size() >= MOST_KEPT) m_kept.clear();
        m_kept.insert_or_assign(key, std::move(kept));
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, Kept> m_kept;
};

Memory& memory() {
    static Memory kept;
    return kept;
}

}  // namespace

FileStamp stamp_of(const std::filesystem::path& path) {
    struct stat status {};
    // Whatever makes stat fail, the file counts as absent.
    if (::stat(path.c_str(), &status) != 0) return {};
    return FileStamp{
        .present = true,
        .device = status.st_dev,
        .inode = status.st_ino,
        .size = status.st_size,
        .modified = since_epoch(status.st_mtim),
        .changed = since_epoch(status.st_ctim),
    };
}

ParagraphIdSet remembered_paragraph_ids(const std::filesystem::path& document,
                                        const std::filesystem::path& sidecar,
                                        const std::function<ParagraphIdSet()>& read,
                                        const Clock& clock) {
    // The path as written is the key, so two spellings of one file get separate entries.
    const std::string& key = document.native();
    const FileStamp document_before = stamp_of(document);
    const FileStamp sidecar_before = stamp_of(sidecar);
    if (auto kept = memory().find(key, document_before, sidecar_before)) return std::move(*kept);

    ParagraphIdSet ids = read();
    // The stamps are those from before the read, so that a change made while
    // it ran still shows on the next call.
    const auto now = clock.now().time_since_epoch();
    if (settled(document_before, now) && settled(sidecar_before, now)) {
        memory().keep(key, Kept{document_before, sidecar_before, ids});
    }
    return ids;
}

}  // namespace tolvane::project::tiptap
