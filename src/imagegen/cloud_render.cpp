/*
 * Sends a picture request to the cloud in layers: one function builds the request, the next starts
 * it and blocks for the result, and the last folds two levels of failure into one.
 */
#include "imagegen/cloud_render.hpp"

#include "imagegen_cloud/cloud_image_size.hpp"

namespace tolvane::imagegen {

Task<KindedResult<std::string>> cloud_request_task(GenerationServices& services,
                                                   cloud::CloudImageRequest request) {
    // The request moves into the closure because the task may outlive this call; `services` is
    // captured by reference and must outlive the task.
    return services.runtime.spawn_waiting([&services, request = std::move(request)] {
        return cloud::generate_image(services.auth, services.places, request);
    });
}

KindedResult<std::string> cloud_answer(Result<KindedResult<std::string>> answer) {
    // The outer result tells whether the task finished, the inner one how the request went; only
    // an outer failure is reworded.
    if (!answer)
        return std::unexpected("the cloud render did not finish: " + answer.error().text());
    return std::move(*answer);
}

KindedResult<std::string> send_cloud_request(GenerationServices& services,
                                             cloud::CloudImageRequest request) {
    return cloud_answer(cloud_request_task(services, std::move(request)).get());
}

KindedResult<std::string> request_cloud_image(GenerationServices& services, std::string prompt,
                                              std::uint32_t width, std::uint32_t height,
                                              std::vector<std::string> references,
                                              std::optional<std::string> project_id) {
    // Filled by position: prompt and size are both strings, so swapping them would still compile.
    return send_cloud_request(
        services, {std::move(prompt), std::string(cloud::cloud_image_size(width, height)),
                   std::move(references), std::move(project_id)});
}

}  // namespace tolvane::imagegen
