/*
 * Plays the silent and redirecting modes: one function scripts a fault for each chat route, the
 * other serves the paths those redirects point to. Both build the target from the same prefix and
 * REDIRECT_TARGET, so they must change together.
 */
#include "chat_host/mode_faults.hpp"

namespace tolvane::standins::chat_host {

void script_mode_faults(FaultScript& faults, const std::string& prefix, ChatHostMode mode,
                        int redirect_status) {
    if (mode != ChatHostMode::Silent && mode != ChatHostMode::Redirect) return;
    for (const ChatRoute& route : CHAT_ROUTES) {
        const std::string path = prefix + std::string(route.path);
        Fault fault;
        if (mode == ChatHostMode::Silent) {
            fault.break_answer = BreakAnswer::NeverAnswer;
        } else {
            fault.status = redirect_status;
            // Keeps the route's path behind the target, which lets the handler below recover the
            // original route.
            fault.headers = {
                {"Location", prefix + std::string(REDIRECT_TARGET) + std::string(route.path)}};
        }
        faults.set(std::string(route.method), path, std::move(fault));
    }
}

void add_redirect_targets(RouteTable& routes, const std::string& prefix,
                          std::shared_ptr<const RouteTable> answers,
                          std::shared_ptr<MisuseLog> misuses) {
    const std::string target = prefix + std::string(REDIRECT_TARGET);
    for (const char* method : {"GET", "POST"}) {
        // The closing "/" keeps the match to whole path segments below the target.
        routes.add_prefix(
            method, target + "/",
            [prefix, target, answers, misuses](const StandinRequest& request) {
                misuses->record({MisuseKind::FollowedRedirect, request.method, request.path});
                StandinRequest original = request;
                // Cuts off the target but keeps the slash after it: under prefix "/ollama", a
                // followed redirect for "/api/ps" is looked up as "/ollama/api/ps".
                original.path = prefix + request.path.substr(target.size());
                return answers->answer(original);
            });
    }
}

}  // namespace tolvane::standins::chat_host
