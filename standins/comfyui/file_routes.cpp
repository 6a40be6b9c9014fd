/*
 * Serves stored images and takes uploads, both working on one FileStore shared through the
 * captured pointer. Each request is turned into a StoredFileName, and its type and path parts are
 * checked before the store is touched. An upload then settles on the final name, stores the bytes
 * and answers with the name it used, which the client needs for later requests.
 */
#include "comfyui/file_routes.hpp"

#include "comfyui/multipart_form.hpp"
#include "comfyui/route_replies.hpp"

namespace tolvane::standins::comfyui {

namespace {

bool climbs(std::string_view text) {
    // Refuses a leading slash and two dots in a row anywhere, so "../a.png" is refused and so is
    // "a..b.png".
    return text.starts_with('/') || text.find("..") != std::string_view::npos;
}

// "a.png", then "a (1).png", "a (2).png", … until the folder lacks the name.
std::string free_name(const FileStore& files, const StoredFileName& wanted) {
    StoredFileName name = wanted;
    // The last dot splits the name: "a.tar.gz" becomes "a.tar (1).gz". Without a dot, substr(0,
    // npos) keeps the whole name as the stem and the extension is empty.
    const std::size_t dot = wanted.filename.rfind('.');
    const std::string stem = wanted.filename.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : wanted.filename.substr(dot);
    // A name that is not taken passes through unchanged, since the test comes before the first
    // rename.
    for (int copy = 1; files.contains(name); ++copy) {
        name.filename = stem + " (" + std::to_string(copy) + ")" + extension;
    }
    return name.filename;
}

StandinReply view(const FileStore& files, const StandinRequest& request) {
    auto filename = request.query_value("filename");
    if (!filename || filename->empty()) return refusal(400, "filename is required");
    // Only the filename is required; an absent type reads from the "output" folder, where jobs
    // save.
    StoredFileName name{request.query_value("type").value_or("output"),
                        request.query_value("subfolder").value_or(""), *filename};
    if (!FileStore::known_type(name.type) || climbs(name.filename) || climbs(name.subfolder)) {
        return refusal(400, "invalid file reference");
    }
    auto bytes = files.get(name);
    if (!bytes) return refusal(404, "file not found");
    return {200,
            {{"Content-Type", "image/png"},
             {"Content-Disposition", "filename=\"" + name.filename + "\""}},
            std::move(*bytes)};
}

StandinReply upload(FileStore& files, const StandinRequest& request) {
    auto form = parse_multipart(request.header("Content-Type").value_or(""), request.body);
    if (!form) return refusal(400, form.error());
    const FormField* image = form->find("image");
    // A plain form field called "image" is not enough: the part must carry a filename that is not
    // empty.
    if (image == nullptr || !image->filename || image->filename->empty()) {
        return refusal(400, "an image file part is required");
    }
    auto text_of = [&](std::string_view field, std::string fallback) {
        const FormField* found = form->find(field);
        // The fallback applies only to an absent field. A "type" field sent empty stays "", which
        // is no known type and ends in a 400.
        return found == nullptr ? fallback : found->bytes;
    };
    StoredFileName name{text_of("type", "input"), text_of("subfolder", ""), *image->filename};
    if (!FileStore::known_type(name.type) || climbs(name.filename) || climbs(name.subfolder)) {
        return refusal(400, "invalid file reference");
    }
    const std::string overwrite = text_of("overwrite", "");
    // Any other value, or none, keeps the existing file and renames the new one.
    if (overwrite != "true" && overwrite != "1") name.filename = free_name(files, name);
    files.put(name, image->bytes);
    return json_reply(FileAnswer{name.filename, name.subfolder, name.type});
}

}  // namespace

void add_file_routes(RouteTable& routes, const std::string& prefix,
                     std::shared_ptr<FileStore> files) {
    // The lambda holds its own shared_ptr, so the store lives as long as the route does.
    routes.add("GET", prefix + "/view",
               [files](const StandinRequest& request) { return view(*files, request); });
    routes.add("POST", prefix + "/upload/image",
               [files](const StandinRequest& request) { return upload(*files, request); });
}

}  // namespace tolvane::standins::comfyui
