/*
 * Registers two GET routes under a prefix, one for node schemas and one for model file lists. Each
 * handler owns or shares the data it reads, so it can run after the registering call has returned.
 */
#include "comfyui/node_routes.hpp"

#include "comfyui/route_replies.hpp"
#include "shared/percent_decoding.hpp"

namespace tolvane::standins::comfyui {

void add_node_routes(RouteTable& routes, const std::string& prefix,
                     std::shared_ptr<const NodeCatalogue> catalogue, ModelFolders folders) {
    const std::string object_info = prefix + "/object_info/";
    routes.add("GET", object_info + "*", [catalogue, object_info](const StandinRequest& request) {
        // The class name starts right after the matched prefix, and a plus sign in it stays a
        // plus.
        const std::string class_type = percent_decode(
            std::string_view(request.path).substr(object_info.size()), PlusIsBlank::No);
        nlohmann::json answer = nlohmann::json::object();
        if (const nlohmann::json* schema = catalogue->schema(class_type)) {
            answer[class_type] = *schema;
        }
        return json_reply(answer);
    });
    const std::string models = prefix + "/models/";
    routes.add("GET", models + "*",
               [folders = std::move(folders), models](const StandinRequest& request) {
                   auto found = folders.find(request.path.substr(models.size()));
                   // A folder that is known but empty passes this test.
                   if (found == folders.end()) return refusal(404, "unknown model folder");
                   return json_reply(found->second);
               });
}

}  // namespace tolvane::standins::comfyui
