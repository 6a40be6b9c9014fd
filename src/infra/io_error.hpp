#pragma once
// An operating-system I/O failure kept whole: its kind, the error number where
// there is one, and the message. Built from errno or std::error_code; carries
// no allocation beyond the message, and is freely movable across threads.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvane {

// The portable classification of an I/O failure. The names are the ones that
// appear in log lines and user-visible diagnostics ("kind: PermissionDenied").
enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    ConnectionRefused,
    ConnectionReset,
    HostUnreachable,
    NetworkUnreachable,
    ConnectionAborted,
    NotConnected,
    AddrInUse,
    AddrNotAvailable,
    NetworkDown,
    BrokenPipe,
    AlreadyExists,
    WouldBlock,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    FilesystemLoop,
    StaleNetworkFileHandle,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    StorageFull,
    NotSeekable,
    FilesystemQuotaExceeded,
    FileTooLarge,
    ResourceBusy,
    ExecutableFileBusy,
    Deadlock,
    CrossesDevices,
    TooManyLinks,
    InvalidFilename,
    ArgumentListTooLong,
    Interrupted,
    Unsupported,
    UnexpectedEof,
    OutOfMemory,
    Other,
    Uncategorized,
};

std::string_view io_error_kind_name(IoErrorKind kind);
IoErrorKind io_error_kind_from_errno(int os_code);

class IoError {
public:
    // An error reported by the operating system; the message is strerror's.
    static IoError from_os(int os_code);
    static IoError from_errno() { return from_os(errno); }
    static IoError from_error_code(const std::error_code& code);
    // An error the program itself describes (no error number).
    static IoError custom(IoErrorKind kind, std::string message);

    IoErrorKind kind() const { return m_kind; }
    std::optional<int> os_code() const { return m_os_code; }
    // Whether the disk, or the user's quota on it, had no room left
    // (StorageFull, FilesystemQuotaExceeded).
    bool full_disk() const {
        return m_kind == IoErrorKind::StorageFull || m_kind == IoErrorKind::FilesystemQuotaExceeded;
    }

    // "No such file or directory (os error 2)" for an OS error, else the message.
    std::string message() const;
    // Structured form for log fields:
    // Os { code: 2, kind: NotFound, message: "No such file or directory" }
    // or Custom { kind: InvalidData, error: "..." }.
    std::string debug() const;

private:
    IoError(IoErrorKind kind, std::optional<int> os_code, std::string message)
        : m_kind(kind), m_os_code(os_code), m_message(std::move(message)) {}

    IoErrorKind m_kind;
    std::optional<int> m_os_code;
    std::string m_message;
};

// Quotes a text the way debug forms do: surrounded by double quotes, with
// quotes, backslashes and control characters escaped.
std::string debug_quote(std::string_view text);

}  // namespace tolvane
