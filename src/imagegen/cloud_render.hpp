#pragma once
// The cloud route of the image runs: the canvas becomes one of the service's
// three sizes (cloud::cloud_image_size), and cloud::generate_image runs on
// a thread of its own (the runtime's waiting lane) with the account of
// `services` while the caller waits.
// send_cloud_request is that wait for a request already made (the endpoint's
// test command sends its size as given); cloud_request_task starts the same
// request without waiting, and cloud_answer words its end as the wait does.
//
// Answers the picture's bytes, or one failure: generate_image's own, its
// kind kept, or "the cloud render did not finish: {}" when the runtime
// dropped the task.
// Threads: send_cloud_request and request_cloud_image on any that may wait,
// never a worker of the runtime's pools; cloud_request_task on any.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imagegen/generation_services.hpp"
#include "imagegen_cloud/generate_image.hpp"
#include "infra/result.hpp"
#include "infra/task.hpp"

namespace tolvane::imagegen {

Task<KindedResult<std::string>> cloud_request_task(GenerationServices& services,
                                                   cloud::CloudImageRequest request);
KindedResult<std::string> cloud_answer(Result<KindedResult<std::string>> answer);

KindedResult<std::string> send_cloud_request(GenerationServices& services,
                                             cloud::CloudImageRequest request);

KindedResult<std::string> request_cloud_image(GenerationServices& services, std::string prompt,
                                              std::uint32_t width, std::uint32_t height,
                                              std::vector<std::string> references,
                                              std::optional<std::string> project_id);

}  // namespace tolvane::imagegen
