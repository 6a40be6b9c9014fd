#pragma once
// The paragraph ids of documents already read, kept while neither a document
// nor its sidecar changes. A shot listing checks every shot's anchor against
// its document's ids, and reading and parsing each sidecar afresh for every
// listing cost more than all of the listing's rows.
//
// A file is known by what its status said before the ids were read
// (FileStamp). Ids are kept only when neither file had changed within the last
// QUIET_PERIOD by `clock`: two writes that close together can leave a file
// with the same size and times. Any thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "documents/paragraph_ids.hpp"
#include "infra/clock.hpp"

namespace tolvane::project::tiptap {

inline constexpr std::chrono::seconds QUIET_PERIOD{2};

// A file as its status tells it: absent, or its device, inode, size, and its
// modification and change times to the nanosecond.
struct FileStamp {
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::chrono::nanoseconds modified{0};
    std::chrono::nanoseconds changed{0};

    bool operator==(const FileStamp&) const = default;
};

// The status of `path`, its links followed.
FileStamp stamp_of(const std::filesystem::path& path);

// The ids `read` gives for the document at `document` with its sidecar at
// `sidecar`: those an earlier call for the same document read, when neither
// file has changed since.
ParagraphIdSet remembered_paragraph_ids(const std::filesystem::path& document,
                                        const std::filesystem::path& sidecar,
                                        const std::function<ParagraphIdSet()>& read,
                                        const Clock& clock = system_clock());

}  // namespace tolvane::project::tiptap
