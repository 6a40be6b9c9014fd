/*
 * Compares the digest of a watched document's file with the one last recorded and announces the
 * document when they differ. One shared DocumentWatch maps file paths and inotify descriptors to
 * counted entries, both guarded by one mutex. Callers' threads change those entries, while the
 * thread started by the first watch waits for folder events, picks out the watched files and reads
 * them. A digest recorded by note_writing has to be in place before the rename it belongs to, or
 * that rename's event would count as a foreign change.
 */
#include "project/document_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "infra/crypto/digest.hpp"
#include "infra/emitter_slot.hpp"
#include "infra/file_bytes.hpp"
#include "infra/file_descriptor.hpp"
#include "infra/log.hpp"
#include "project/file_contents.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::project::document_watch";

// A write in place ends with the file's closing, a replacement with a rename onto its name.
constexpr std::uint32_t FOLLOWED_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO;

using TextDigest = std::optional<crypto::Sha256Digest>;

// None when the file cannot be read (gone, not readable, or no regular file: a
// named pipe under a document's name would hold the read until someone wrote it).
TextDigest digest_of(const fs::path& file) {
    auto bytes = read_regular_file_bytes(file);
    if (!bytes) return std::nullopt;
    return crypto::sha256(*bytes);
}

Rejection os_refusal(std::string_view lead) {
    return Rejection::refused_by_os(lead, std::error_code(errno, std::generic_category()));
}

struct WatchedFile {
    DocumentFileChanged change;
    int folder_watch = -1;
    // Open watch calls for this file; the entry goes when the count reaches zero.
    int watches = 0;
    // The text last seen there or written by this process.
    TextDigest text;
};

struct WatchedFolder {
    fs::path folder;
    // Distinct watched files in the folder, not watch calls: two files watched three times in all
    // give 2.
    int files = 0;
};

class DocumentWatch {
public:
    static DocumentWatch& instance() {
        static DocumentWatch watch;
        return watch;
    }

    DocumentWatch() = default;
    DocumentWatch(const DocumentWatch&) = delete;
    DocumentWatch& operator=(const DocumentWatch&) = delete;

    ~DocumentWatch() {
        if (!m_thread.joinable()) return;
        const std::uint64_t one = 1;
        // The eight bytes make the eventfd readable and wake poll, which has no timeout; without
        // them join would wait forever. A thread still joinable when destroyed would end the
        // program.
        if (::write(m_stop->get(), &one, sizeof one) == sizeof one)
            m_thread.join();
        else
            m_thread.detach();
    }

    EmitterSlot<DocumentFileChanged>& emitter() { return m_emitter; }

    KindedResult<void> watch(DocumentFileChanged change, const fs::path& file) {
        // Read before locking, so a large file holds up neither other callers nor the following
        // thread. If the file is already watched this digest is dropped and the recorded one
        // stays, so a change not yet handled is still announced.
        TextDigest text = digest_of(file);
        const std::lock_guard lock(m_mutex);
        if (auto known = m_files.find(file.native()); known != m_files.end()) {
            known->second.watches += 1;
            return {};
        }
        TRY(start());
        // inotify answers the same descriptor for a folder it already watches, so documents in one
        // folder share one m_folders entry.
        const int folder_watch = ::inotify_add_watch(m_inotify->get(), file.parent_path().c_str(),
                                                     FOLLOWED_EVENTS | IN_ONLYDIR);
        if (folder_watch < 0) return std::unexpected(os_refusal("Failed to watch the file"));
        WatchedFolder& folder = m_folders[folder_watch];
        folder.folder = file.parent_path();
        folder.files += 1;
        m_files.emplace(file.native(), WatchedFile{std::move(change), folder_watch, 1, text});
        return {};
    }

    // By the names the view watched with, which hold also when the project has gone.
    void unwatch(std::string_view project_id, std::string_view file_path) {
        const std::lock_guard lock(m_mutex);
        auto known = std::ranges::find_if(m_files, [&](const auto& entry) {
            const DocumentFileChanged& change = entry.second.change;
            return change.project_id == project_id && change.file_path == file_path;
        });
        // Watched twice, the first unwatch takes the count from 2 to 1 and returns; the second
        // reaches 0 and goes on to erase.
        if (known == m_files.end() || --known->second.watches > 0) return;
        // Copied out first, since the erase destroys the entry it is read from.
        const int folder_watch = known->second.folder_watch;
        m_files.erase(known);
        auto folder = m_folders.find(folder_watch);
        if (folder == m_folders.end() || --folder->second.files > 0) return;
        m_folders.erase(folder);
        // A folder that went away has taken its watch with it.
        ::inotify_rm_watch(m_inotify->get(), folder_watch);
    }

    void note_writing(const fs::path& file, std::string_view text) {
        const std::lock_guard lock(m_mutex);
        if (auto known = m_files.find(file.native()); known != m_files.end()) {
            known->second.text = crypto::sha256(text);
        }
    }

private:
    // Under the lock.
    KindedResult<void> start() {
        // The thread is assigned last, so a joinable one means both descriptors are open.
        if (m_thread.joinable()) return {};
        if (!m_inotify) m_inotify.emplace(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        if (!m_stop) m_stop.emplace(::eventfd(0, EFD_CLOEXEC));
        if (!m_inotify->is_open() || !m_stop->is_open()) {
            // Built before the resets, because closing a descriptor may change errno. The resets
            // let the next watch try opening both again.
            const Rejection refused = os_refusal("Failed to watch the file");
            m_inotify.reset();
            m_stop.reset();
            return std::unexpected(refused);
        }
        m_thread = std::thread([this] { follow(); });
        return {};
    }

    void follow() {
        // Events are read in place, hence the alignment. An event takes at most 272 bytes (a
        // 16-byte header and a 256-byte name field), so one read has room for 60 or more.
        alignas(inotify_event) std::array<char, 16384> buffer{};
        for (;;) {
            std::array<pollfd, 2> waits{pollfd{m_inotify->get(), POLLIN, 0},
                                        pollfd{m_stop->get(), POLLIN, 0}};
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR) continue;
                log::write(log::Level::Warn, LOG_TARGET, "the watch of open documents stopped",
                           {{"error", std::error_code(errno, std::generic_category()).message()}});
                return;
            }
            // Checked before the events, so a stop drops whatever is still queued.
            if (waits[1].revents != 0) return;
            const ssize_t length = ::read(m_inotify->get(), buffer.data(), buffer.size());
            if (length <= 0) continue;
            std::vector<fs::path> touched;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // Events lie end to end, each a header and its padded name: with len 16, the next
                // one starts 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // The kernel also sends events nobody asked for, such as IN_IGNORED after a watch
                // is removed, which names no file.
                if ((event->mask & FOLLOWED_EVENTS) == 0 || event->len == 0) continue;
                const std::lock_guard lock(m_mutex);
                // The folder may have been unwatched after the event was queued; its descriptor is
                // then unknown and the event is dropped.
                if (auto folder = m_folders.find(event->wd); folder != m_folders.end()) {
                    // Only the watched documents of the folder are read, not its other files.
                    fs::path file = folder->second.folder / event->name;
                    if (m_files.contains(file.native())) touched.push_back(std::move(file));
                }
            }
            // Runs with the lock released, as announce_if_changed takes it itself. A file listed
            // twice is normally announced once, the second look finding its digest already
            // recorded.
            for (const fs::path& file : touched) announce_if_changed(file);
        }
    }

    void announce_if_changed(const fs::path& file) {
        const TextDigest text = digest_of(file);
        DocumentFileChanged change;
        {
            const std::lock_guard lock(m_mutex);
            auto known = m_files.find(file.native());
            // Looked up afresh, since an unwatch may have come during the read. Two empty digests
            // are equal, so a file that stays unreadable is announced once, and again when it can
            // be read.
            if (known == m_files.end() || known->second.text == text) return;
            known->second.text = text;
            // Copied so that the emitter runs without m_mutex and may itself call watch or
            // unwatch.
            change = known->second.change;
        }
        if (auto sent = m_emitter.emit(change); !sent) {
            log::write(log::Level::Debug, LOG_TARGET, "a document's change was not announced",
                       {{"error", sent.error()}});
        }
    }

    // Guards both maps and the starting of the thread; not held while a file is read or a change
    // is sent.
    std::mutex m_mutex;
    // Opened with the first watch, for the life of the process.
    std::optional<infra::FileDescriptor> m_inotify;
    std::optional<infra::FileDescriptor> m_stop;
    std::thread m_thread;
    // By the path writes of the document go to.
    std::map<std::string, WatchedFile> m_files;
    std::map<int, WatchedFolder> m_folders;
    EmitterSlot<DocumentFileChanged> m_emitter;
};

}  // namespace

void set_document_change_emitter(DocumentChangeEmitter emitter) {
    DocumentWatch::instance().emitter().install(std::move(emitter));
}

KindedResult<void> watch_document_file(std::string_view project_id, std::string_view file_path) {
    // The path is resolved as for a save, through a symbolic link where there is one, so the
    // folder watched is the one where the save's rename happens.
    const fs::path file = TRY(files::write_target(project_id, file_path));
    return DocumentWatch::instance().watch(
        DocumentFileChanged{std::string(project_id), std::string(file_path)}, file);
}

KindedResult<void> unwatch_document_file(std::string_view project_id, std::string_view file_path) {
    DocumentWatch::instance().unwatch(project_id, file_path);
    return {};
}

void note_document_writing(const fs::path& file, std::string_view text) {
    DocumentWatch::instance().note_writing(file, text);
}

}  // namespace tolvane::project
