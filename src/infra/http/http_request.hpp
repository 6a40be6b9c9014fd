#pragma once
// What an HTTP request says: method, URL, headers, a body or a multipart
// form, timeouts, whether redirects are followed (off unless asked) and
// what a TLS server's certificate is checked against.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "infra/tls/client_trust.hpp"

namespace tolvane::http {

enum class Method { Get, Post, Put, Patch, Delete };

struct Header {
    std::string name;
    std::string value;

    bool operator==(const Header&) const = default;
};

// One part of a multipart/form-data body: a text field, or a file read from
// disk or given as bytes.
struct FormPart {
    std::string name;
    std::string bytes;                          // the field's text or the file's bytes
    std::optional<std::filesystem::path> path;  // a file streamed from disk instead of `bytes`
    std::string filename;                       // sent for file parts
    std::string content_type;                   // empty: none for fields, the default for files

    static FormPart field(std::string name, std::string text);
    // The file name sent defaults to the path's last component.
    static FormPart file(std::string name, std::filesystem::path path,
                         std::string content_type = "", std::string filename = "");
    static FormPart file_bytes(std::string name, std::string bytes, std::string filename,
                               std::string content_type = "");
};

enum class FollowRedirects { No, Yes };

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<Header> headers;
    std::string body;            // sent with POST, PUT, PATCH and, when not empty, GET and DELETE
    std::vector<FormPart> form;  // when not empty: a multipart body in place of `body`
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
    // The whole exchange, body included; nullopt: no limit (long downloads, streams).
    std::optional<std::chrono::milliseconds> timeout;
    // Fails the exchange as a Timeout once no byte has arrived for this long
    // (whole seconds); nullopt: no limit. Bounds a long download that stalls.
    std::optional<std::chrono::seconds> stall_timeout;
    FollowRedirects follow_redirects = FollowRedirects::No;
    // An https:// server's certificate is always verified; a test may add its
    // own certificate authority to the system's store here.
    tls::ClientTrust trust;
};

}  // namespace tolvane::http
