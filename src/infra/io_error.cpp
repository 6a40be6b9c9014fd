/*
 * Turns operating-system error numbers and std::error_code values into IoError objects, and
 * renders those objects as text for messages and logs. An errno value enters through from_os,
 * which derives a kind from the number and takes the system's text for it; from_error_code either
 * forwards there or falls back to custom. Whether an error number is stored then decides the form
 * that message and debug produce. The name table and debug_quote supply the pieces of the debug
 * form. Nothing here keeps state between calls.
 */
#include "infra/io_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tolvane {

// The returned view points at a string literal, so it stays valid for the whole run. The switch
// has no default, which lets a compiler warn when an enumerator is added without a name here.
std::string_view io_error_kind_name(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound:
            return "NotFound";
        case IoErrorKind::PermissionDenied:
            return "PermissionDenied";
        case IoErrorKind::ConnectionRefused:
            return "ConnectionRefused";
        case IoErrorKind::ConnectionReset:
            return "ConnectionReset";
        case IoErrorKind::HostUnreachable:
            return "HostUnreachable";
        case IoErrorKind::NetworkUnreachable:
            return "NetworkUnreachable";
        case IoErrorKind::ConnectionAborted:
            return "ConnectionAborted";
        case IoErrorKind::NotConnected:
            return "NotConnected";
        case IoErrorKind::AddrInUse:
            return "AddrInUse";
        case IoErrorKind::AddrNotAvailable:
            return "AddrNotAvailable";
        case IoErrorKind::NetworkDown:
            return "NetworkDown";
        case IoErrorKind::BrokenPipe:
            return "BrokenPipe";
        case IoErrorKind::AlreadyExists:
            return "AlreadyExists";
        case IoErrorKind::WouldBlock:
            return "WouldBlock";
        case IoErrorKind::NotADirectory:
            return "NotADirectory";
        case IoErrorKind::IsADirectory:
            return "IsADirectory";
        case IoErrorKind::DirectoryNotEmpty:
            return "DirectoryNotEmpty";
        case IoErrorKind::ReadOnlyFilesystem:
            return "ReadOnlyFilesystem";
        case IoErrorKind::FilesystemLoop:
            return "FilesystemLoop";
        case IoErrorKind::StaleNetworkFileHandle:
            return "StaleNetworkFileHandle";
        case IoErrorKind::InvalidInput:
            return "InvalidInput";
        case IoErrorKind::InvalidData:
            return "InvalidData";
        case IoErrorKind::TimedOut:
            return "TimedOut";
        case IoErrorKind::WriteZero:
            return "WriteZero";
        case IoErrorKind::StorageFull:
            return "StorageFull";
        case IoErrorKind::NotSeekable:
            return "NotSeekable";
        case IoErrorKind::FilesystemQuotaExceeded:
            return "FilesystemQuotaExceeded";
        case IoErrorKind::FileTooLarge:
            return "FileTooLarge";
        case IoErrorKind::ResourceBusy:
            return "ResourceBusy";
        case IoErrorKind::ExecutableFileBusy:
            return "ExecutableFileBusy";
        case IoErrorKind::Deadlock:
            return "Deadlock";
        case IoErrorKind::CrossesDevices:
            return "CrossesDevices";
        case IoErrorKind::TooManyLinks:
            return "TooManyLinks";
        case IoErrorKind::InvalidFilename:
            return "InvalidFilename";
        case IoErrorKind::ArgumentListTooLong:
            return "ArgumentListTooLong";
        case IoErrorKind::Interrupted:
            return "Interrupted";
        case IoErrorKind::Unsupported:
            return "Unsupported";
        case IoErrorKind::UnexpectedEof:
            return "UnexpectedEof";
        case IoErrorKind::OutOfMemory:
            return "OutOfMemory";
        case IoErrorKind::Other:
            return "Other";
        case IoErrorKind::Uncategorized:
            return "Uncategorized";
    }
    // Reached only when the argument holds a value that is no enumerator, such as one made by a
    // cast; without this return the function would run off its end.
    return "Uncategorized";
}

// InvalidData, WriteZero, UnexpectedEof and Other never come from here; no errno maps to them, so
// they arise only through custom. EPERM and EACCES share one kind, so the kind alone can't tell
// them apart, but the stored number still can.
IoErrorKind io_error_kind_from_errno(int os_code) {
    switch (os_code) {
        case EPERM:
        case EACCES:
            return IoErrorKind::PermissionDenied;
        case ENOENT:
            return IoErrorKind::NotFound;
        case EINTR:
            return IoErrorKind::Interrupted;
        case E2BIG:
            return IoErrorKind::ArgumentListTooLong;
        // On Linux EWOULDBLOCK has the same value as EAGAIN, so this covers both; a separate case
        // for it would be a duplicate label and fail to compile.
        case EAGAIN:
            return IoErrorKind::WouldBlock;
        case ENOMEM:
            return IoErrorKind::OutOfMemory;
        case EBUSY:
            return IoErrorKind::ResourceBusy;
        case EEXIST:
            return IoErrorKind::AlreadyExists;
        case EXDEV:
            return IoErrorKind::CrossesDevices;
        case ENOTDIR:
            return IoErrorKind::NotADirectory;
        case EISDIR:
            return IoErrorKind::IsADirectory;
        case EINVAL:
            return IoErrorKind::InvalidInput;
        case ETXTBSY:
            return IoErrorKind::ExecutableFileBusy;
        case EFBIG:
            return IoErrorKind::FileTooLarge;
        case ENOSPC:
            return IoErrorKind::StorageFull;
        case ESPIPE:
            return IoErrorKind::NotSeekable;
        case EROFS:
            return IoErrorKind::ReadOnlyFilesystem;
        case EMLINK:
            return IoErrorKind::TooManyLinks;
        case EPIPE:
            return IoErrorKind::BrokenPipe;
        case EDEADLK:
            return IoErrorKind::Deadlock;
        case ENAMETOOLONG:
            return IoErrorKind::InvalidFilename;
        case ENOSYS:
            return IoErrorKind::Unsupported;
        case ENOTEMPTY:
            return IoErrorKind::DirectoryNotEmpty;
        case ELOOP:
            return IoErrorKind::FilesystemLoop;
        case EADDRINUSE:
            return IoErrorKind::AddrInUse;
        case EADDRNOTAVAIL:
            return IoErrorKind::AddrNotAvailable;
        case ENETDOWN:
            return IoErrorKind::NetworkDown;
        case ENETUNREACH:
            return IoErrorKind::NetworkUnreachable;
        case ECONNABORTED:
            return IoErrorKind::ConnectionAborted;
        case ECONNRESET:
            return IoErrorKind::ConnectionReset;
        case ENOTCONN:
            return IoErrorKind::NotConnected;
        case ETIMEDOUT:
            return IoErrorKind::TimedOut;
        case ECONNREFUSED:
            return IoErrorKind::ConnectionRefused;
        case EHOSTUNREACH:
            return IoErrorKind::HostUnreachable;
        case ESTALE:
            return IoErrorKind::StaleNetworkFileHandle;
        case EDQUOT:
            return IoErrorKind::FilesystemQuotaExceeded;
        // Zero and any number not listed end here. from_os still stores the number and its text,
        // so only the classification is lost.
        default:
            return IoErrorKind::Uncategorized;
    }
}

IoError IoError::from_os(int os_code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(os_code, buffer, sizeof buffer);
    // The constructor takes a std::string, so the text is copied here, before the local buffer it
    // may point into goes out of scope.
    return IoError(io_error_kind_from_errno(os_code), os_code, text);
}

IoError IoError::from_error_code(const std::error_code& code) {
    // Only these two categories have values that can be read as errno numbers here. A value from
    // another category is numbered by its own scheme, and looking it up as an errno would give an
    // unrelated kind and text.
    if (code.category() == std::system_category() || code.category() == std::generic_category()) {
        return from_os(code.value());
    }
    // The foreign number is dropped and only its text kept, so message() shows no "(os error N)"
    // suffix.
    return custom(IoErrorKind::Other, code.message());
}

// Storing no number is what makes message() and debug() choose their custom forms.
IoError IoError::custom(IoErrorKind kind, std::string message) {
    return IoError(kind, std::nullopt, std::move(message));
}

std::string IoError::message() const {
    if (m_os_code) {
        return m_message + " (os error " + std::to_string(*m_os_code) + ")";
    }
    return m_message;
}

std::string IoError::debug() const {
    // Copied into a std::string because the concatenations below need one; operator+ joining a
    // string and a string_view is not available before C++26.
    std::string kind(io_error_kind_name(m_kind));
    if (m_os_code) {
        return "Os { code: " + std::to_string(*m_os_code) + ", kind: " + kind +
               ", message: " + debug_quote(m_message) + " }";
    }
    // The text field is called "error" here but "message" in the Os form, so anything that
    // searches the logs must allow for both.
    return "Custom { kind: " + kind + ", error: " + debug_quote(m_message) + " }";
}

// Works byte by byte and leaves bytes from 0x80 up unchanged, so UTF-8 text passes through whole.
// An empty text gives just the two quotes.
std::string debug_quote(std::string_view text) {
    std::string out;
    // Exact when nothing needs escaping: the text plus two quotes. Escapes make the result longer
    // and the string may then grow.
    out.reserve(text.size() + 2);
    out.push_back('"');
    // The bytes must be unsigned: where char is signed, 0xC3 would read as -61, pass the c < 0x20
    // test below and be escaped as a control character.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // A string_view carries its length, so a zero byte inside the text is visited like any
            // other and doesn't end the loop.
            case '\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[12];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
                    out += escaped;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace tolvane
