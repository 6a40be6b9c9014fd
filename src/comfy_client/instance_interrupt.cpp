/*
 * Posts one interrupt request and turns the reply into success or a sentence; TRY hands a
 * transport failure to the caller before any status is read.
 */
#include "comfy_client/instance_interrupt.hpp"

namespace tolvane::imagegen::comfy {

KindedResult<void> interrupt_instance(const ComfyServer& server) {
    const http::Response response =
        TRY(server.send({.method = http::Method::Post, .url = "/interrupt"}, Limit::Request));
    if (!response.is_success()) {
        return std::unexpected("ComfyUI /interrupt answered " + response.status_text());
    }
    return {};
}

}  // namespace tolvane::imagegen::comfy
