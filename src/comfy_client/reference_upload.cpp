/*
 * Puts a picture on the ComfyUI server unless the server already answers for its name, and hands
 * back the name to refer to it by. A caller is expected to get that name from
 * reference_upload_name and pass it on with the same bytes, since upload_reference does not check
 * that the two belong together. The probe and the upload are two separate requests, and only the
 * second can make the call fail.
 */
#include "comfy_client/reference_upload.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/crypto/digest.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {

std::string reference_upload_name(std::string_view png_bytes) {
    const crypto::Sha256Digest digest = crypto::sha256(png_bytes);
    // The cut counts bytes, not digits: 8 bytes give 16 hex digits, so each name is 4 + 16 + 4 =
    // 24 characters long.
    return "tol_" + crypto::lower_hex(crypto::digest_bytes(digest).substr(0, 8)) + ".png";
}

std::string form_encode(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Explicit ranges keep the result independent of the locale, and bytes of multi-byte
        // characters fail them all.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' || c == '_';
        if (kept) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Without the cast, a byte above 0x7F would print as a negative number where char is
            // signed. "é" in UTF-8 becomes "%C3%A9", and a literal "+" becomes "%2B", so it cannot
            // be mistaken for a blank.
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return out;
}

KindedResult<std::string> upload_reference(const ComfyServer& server, std::string_view name,
                                           std::string_view png_bytes) {
    const std::string probe = "/view?filename=" + form_encode(name) + "&type=input";
    const auto held = server.send({.url = probe}, Limit::Request);
    // An answer with a non-success status, such as 404, matches neither branch and goes on to the
    // upload without a log line.
    if (!held) {
        log::write(log::Level::Debug, "comfy", "input-image probe failed — uploading anyway",
                   {{"error", held.error().message}});
    } else if (held->is_success()) {
        log::write(log::Level::Debug, "comfy", "reference already uploaded — skipping",
                   {{"filename", name}});
        return std::string(name);
    }
    http::Request upload{.method = http::Method::Post, .url = "/upload/image"};
    upload.form = {
        http::FormPart::file_bytes("image", std::string(png_bytes), std::string(name), "image/png"),
        http::FormPart::field("type", "input"),
        http::FormPart::field("overwrite", "true"),
    };
    const auto answer = server.send(std::move(upload), Limit::Transfer);
    if (!answer) {
        return std::unexpected(prefixed("Reference upload to ComfyUI failed: ", answer.error()));
    }
    if (!answer->is_success()) {
        return std::unexpected(fmt::format("ComfyUI rejected the reference upload ({}): {}",
                                           answer->status_text(), quoted_body(answer->body)));
    }
    const auto body = json::parse(answer->body);
    if (!body) {
        return std::unexpected("ComfyUI returned an unreadable upload response: " +
                               body.error().message);
    }
    // Valid JSON without a string "name", such as [] or {"name": null}, still counts as a finished
    // upload under the requested name.
    if (body->is_object()) {
        const auto stored = body->find("name");
        if (stored != body->end() && stored->is_string()) return stored->get<std::string>();
    }
    return std::string(name);
}

}  // namespace tolvane::imagegen::comfy
