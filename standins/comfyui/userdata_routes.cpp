/*
 * Exposes a UserDataStore over HTTP: one route lists a directory, two read and write a file named
 * in the URL. Each handler checks the path with valid_path before it touches the store, because
 * read and write do not check it themselves. The store's nullopt and false become 404 and 409.
 */
#include "comfyui/userdata_routes.hpp"

#include "comfyui/route_replies.hpp"
#include "shared/percent_decoding.hpp"

namespace tolvane::standins::comfyui {

void add_userdata_routes(RouteTable& routes, const std::string& prefix,
                         std::shared_ptr<UserDataStore> store) {
    routes.add("GET", prefix + "/userdata", [store](const StandinRequest& request) {
        auto dir = request.query_value("dir");
        if (!dir || dir->empty()) return refusal(400, "dir is required");
        if (!UserDataStore::valid_path(*dir)) return refusal(400, "invalid dir");
        // Only the exact text "true" turns recursion on; a missing parameter compares unequal and
        // means No.
        const Recurse recurse =
            request.query_value("recurse") == "true" ? Recurse::Yes : Recurse::No;
        auto names = store->list(*dir, recurse);
        if (!names) return refusal(404, "no such directory");
        return json_reply(*names);
    });
    const std::string files = prefix + "/userdata/";
    // Decoding comes before valid_path, so an encoded "..%2Fa" is seen as "../a" and refused. A
    // plus sign stays a plus, unlike in the query.
    auto path_of = [files](const StandinRequest& request) {
        return percent_decode(std::string_view(request.path).substr(files.size()), PlusIsBlank::No);
    };
    routes.add("GET", files + "*", [store, path_of](const StandinRequest& request) {
        const std::string path = path_of(request);
        if (!UserDataStore::valid_path(path)) return refusal(400, "invalid file path");
        auto text = store->read(path);
        if (!text) return refusal(404, "file not found");
        return StandinReply{200, {{"Content-Type", "application/octet-stream"}}, std::move(*text)};
    });
    routes.add("POST", files + "*", [store, path_of](const StandinRequest& request) {
        const std::string path = path_of(request);
        if (!UserDataStore::valid_path(path)) return refusal(400, "invalid file path");
        // A missing parameter compares unequal to "false", so overwriting is the default.
        const bool overwrite = request.query_value("overwrite") != "false";
        if (!store->write(path, request.body, overwrite)) return refusal(409, "file exists");
        return json_reply(path);
    });
}

}  // namespace tolvane::standins::comfyui
