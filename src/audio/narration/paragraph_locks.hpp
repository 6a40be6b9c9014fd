#pragma once
// One lock per paragraph of a document, so that two narrations of the same
// paragraph run one after the other instead of writing the same files and
// row in turns. Locks of paragraphs nobody narrates are dropped.
//
// Threads: any; a holder may block while another narrates the paragraph.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tolvane::audio {

class ParagraphLocks {
public:
    class Held {
    public:
        Held(ParagraphLocks& owner, std::string key, std::shared_ptr<std::mutex> mutex);
        Held(Held&&) noexcept = default;
        Held& operator=(Held&&) = delete;
        ~Held();

    private:
        ParagraphLocks* m_owner;
        std::string m_key;
        std::shared_ptr<std::mutex> m_mutex;
        std::unique_lock<std::mutex> m_lock;
    };

    // Waits until no other narration holds the paragraph.
    Held lock(std::string_view project_id, std::string_view file_path,
              std::string_view paragraph_id);

    // How many callers hold or wait for the paragraph (tests watch a waiter arrive).
    std::size_t users(std::string_view project_id, std::string_view file_path,
                      std::string_view paragraph_id) const;

private:
    struct Entry {
        std::shared_ptr<std::mutex> mutex;
        std::size_t users = 0;
    };
    void release(const std::string& key);

    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace tolvane::audio
