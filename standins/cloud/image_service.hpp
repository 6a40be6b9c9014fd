#pragma once
// The image route of the cloud stand-in, behind the account routes' bearer
// tokens:
//
//   POST /v1/images/generate  {"prompt": …, "size": "1536x1024" or null,
//                              "reference_images": [Base64 …], "project_id": … or null}
//                             → 200 {"image_b64": <a PNG of that size, prompt_picture.hpp>}
//
// A null size draws 1024 × 1024. Refusals carry {"error":{"message":…}}: 400
// a body that is not such a request, a size that is not "<w>x<h>" with both
// sides from 1 to 2048, or a reference that is not Base64; 401 a missing,
// unknown or expired bearer token. Scripted answers and faults are the
// server's, as on every route.
//
// Threads: any; the route keeps no state of its own.

#include <memory>

#include "cloud/account_service.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::cloud {

void add_image_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts);

}  // namespace tolvane::standins::cloud
