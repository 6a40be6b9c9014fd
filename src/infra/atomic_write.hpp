#pragma once
// Whole-file writes that a crash or a failure can never leave half done: the
// bytes go to a temporary file in the same folder (".<name>.tmp-<random>"),
// which is flushed to disk, renamed over the final name, and the folder is
// flushed so the rename itself survives a power cut. A temporary's name never
// passes the 255-byte limit of a file name: of a final name too long to fit
// whole, it carries the first bytes that do (ending between two UTF-8
// characters).
//
// A writer killed between creating its temporary and the rename leaves the
// temporary behind. Such leftovers are recognised by name and age: a later
// successful write of the same final name removes the stale temporaries of
// that name (is_stale_temporary), and a project's opening sweeps its folders.
//
// Errors: every failure is an IoError carrying the OS error (the folder cannot
// be opened, the write or fsync fails, the rename fails). On any failure the
// temporary file is removed and the existing file, if any, is untouched.
// Removing stale temporaries is best effort and never fails a write.
// Threads: safe from any thread; concurrent writers of the same path each
// rename a complete file, and the last rename wins. Blocking (fsync): keep it
// off the main thread for anything but small files.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/file_descriptor.hpp"
#include "infra/result.hpp"

namespace tolvane {

enum class IfExists {
    Replace,  // rename over an existing file, keeping its permission bits
    Refuse,   // create only: an existing file is IoError AlreadyExists
};

enum class FileAccess {
    Default,    // a new file gets 0666 less the umask; a replaced file keeps its bits
    OwnerOnly,  // 0600 from the moment the temporary exists, whatever the umask (secrets)
};

// `clock` dates the stale temporaries that a successful write removes.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   IfExists if_exists = IfExists::Replace,
                                   const Clock& clock = system_clock(),
                                   FileAccess access = FileAccess::Default);

// The same for output made piece by piece: `fill` writes the whole content
// into the temporary's descriptor, opened write-only (it may seek). A failure
// of `fill` is returned as it is, after the temporary was removed.
using FileFill = std::function<Result<void>(int fd)>;
Result<void> write_file_atomically_from(const std::filesystem::path& path, const FileFill& fill,
                                        IfExists if_exists = IfExists::Replace,
                                        const Clock& clock = system_clock(),
                                        FileAccess access = FileAccess::Default);

// The same in two steps, for a caller that replaces several files together:
// stage every one of them first, and commit only when all could be written.
// A staged file is a complete temporary, flushed and closed, beside a final
// file that is still untouched; destroyed without a commit, it removes its
// temporary. Threads: one holder.
class StagedFile {
public:
    // Errors: as write_file_atomically's before its rename; the temporary is gone then.
    static Result<StagedFile> stage(const std::filesystem::path& path, std::string_view bytes,
                                    IfExists if_exists = IfExists::Replace,
                                    FileAccess access = FileAccess::Default);
    // The content in stretches, written one after the other.
    static Result<StagedFile> stage(const std::filesystem::path& path,
                                    std::span<const std::string_view> stretches,
                                    IfExists if_exists = IfExists::Replace,
                                    FileAccess access = FileAccess::Default);
    static Result<StagedFile> stage_from(const std::filesystem::path& path, const FileFill& fill,
                                         IfExists if_exists = IfExists::Replace,
                                         FileAccess access = FileAccess::Default);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // Renames the temporary over the final name, flushes the folder and removes the
    // final name's stale temporaries (dated by `clock`). Errors: a failed rename
    // (the final file untouched, the temporary removed) or a failed flush of the
    // folder (the new file in place). Once only.
    Result<void> commit(const Clock& clock = system_clock());

    // A commit that can be taken back while a later step of the same change may
    // still fail: the file it replaces is kept under a temporary name (a second
    // link to it, made before the rename) until the answer is dropped, and
    // restore() puts it back, or removes the new file where there was none.
    // Errors as commit's; on a file system without hard links the commit
    // stands but cannot be taken back (restore() then fails).
    class Undo;
    Result<Undo> commit_undoably(const Clock& clock = system_clock());

private:
    StagedFile(infra::FileDescriptor folder, std::string name, std::string temporary,
               IfExists if_exists);
    Result<void> rename_into_place();

    infra::FileDescriptor m_folder;
    std::string m_name;
    std::string m_temporary;  // empty once committed or handed on
    IfExists m_if_exists;
};

class StagedFile::Undo {
public:
    Undo(Undo&& other) noexcept;
    Undo& operator=(Undo&&) = delete;
    ~Undo();  // lets the kept file go

    // Errors: the OS error of the rename back, or of removing the new file.
    Result<void> restore();

private:
    friend class StagedFile;
    Undo(infra::FileDescriptor folder, std::string name, std::optional<std::string> kept,
         bool can_restore);

    infra::FileDescriptor m_folder;
    std::string m_name;
    std::optional<std::string> m_kept;  // the previous file's second name; none when it was new
    bool m_can_restore;
};

// How long a temporary must have gone unwritten before it counts as a crash's
// leftover. A live writer writes, flushes and renames its temporary within
// moments, and every write refreshes its modification time, so no temporary
// still in use is anywhere near this old.
inline constexpr std::chrono::minutes STALE_TEMPORARY_AGE{5};

// Whether an entry of this name and metadata (not following links) is a
// temporary of this writer left behind: a regular file named
// ".<final>.tmp-<12 of [a-z0-9]>" (with <final> the part of `final_name` that
// its temporaries carry, when one is given) last modified STALE_TEMPORARY_AGE or
// longer before `now`.
bool is_stale_temporary(std::string_view file_name, const struct stat& info, Clock::WallTime now,
                        std::optional<std::string_view> final_name = std::nullopt);

// Whether `path` is a regular file (a link is not followed) last modified
// STALE_TEMPORARY_AGE or longer before `now`, like a stale temporary: the
// test by which the start-up sweeps know other work's leftovers. False when
// it cannot be examined.
bool is_abandoned_file(const std::filesystem::path& path, Clock::WallTime now);
// The same for a folder (not a link), whose time moves whenever an entry is
// added or removed.
bool is_abandoned_folder(const std::filesystem::path& path, Clock::WallTime now);

// Renames `from` to `to` (files or folders) and never replaces anything already
// at `to`: that case is IoError AlreadyExists and both stay as they were.
// A missing `from` is IoError NotFound.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvane
