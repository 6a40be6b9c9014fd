/*
 * Tests the content security policy after script hashes have been added to it. The finished policy
 * string is split into a map from directive name to source list, and the tests compare entries of
 * that map, so the order of directives does not matter. One test gives two hashes and checks that
 * they land in `script-src` and nowhere else; the other gives none.
 */
#include "shell/security_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolvane::shell {
namespace {

// Splits at "; " and then at the first space. For "a 'self'; b x" the separator is found at 8,
// giving a → 'self', and the next entry starts at 10. A name without sources maps to itself, since
// npos + 1 wraps to 0.
std::map<std::string, std::string> directives(const std::string& policy) {
    std::map<std::string, std::string> parsed;
    std::size_t start = 0;
    while (start <= policy.size()) {
        std::size_t end = policy.find("; ", start);
        const std::string entry =
            policy.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t space = entry.find(' ');
        // `emplace` keeps the first entry and reports false for a repeated name, so a duplicate
        // directive fails the test instead of being overwritten unseen.
        EXPECT_TRUE(parsed.emplace(entry.substr(0, space), entry.substr(space + 1)).second)
            << entry;
        // The last entry has no separator after it; without this break, `end + 2` would wrap round
        // and the scan would start over.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return parsed;
}

TEST(SecurityPolicy, CompletesOnlyTheScriptDirective) {
    const std::vector<std::string_view> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
    const auto policy = directives(completed_policy(hashes));
    // Catches a directive that was added or lost and that no line below names.
    EXPECT_EQ(policy.size(), 12u);
    EXPECT_EQ(policy.at("script-src"), "'self' 'sha256-AAA=' 'sha256-BBB='");
    EXPECT_EQ(policy.at("style-src"), "'self' 'unsafe-inline'");
    EXPECT_EQ(policy.at("default-src"), "'self'");
    EXPECT_EQ(policy.at("object-src"), "'none'");
    EXPECT_EQ(policy.at("img-src"), "'self' asset: http://asset.localhost data: blob:");
    EXPECT_EQ(policy.at("worker-src"), "'self' blob:");
    EXPECT_TRUE(policy.at("connect-src")
                    .starts_with("'self' ipc: http://ipc.localhost asset: http://asset.localhost "
                                 "data: blob: https://*."));
    for (const auto& [name, sources] : policy) {
        if (name != "script-src") {
            EXPECT_EQ(sources.find("sha256"), std::string::npos) << name;
        }
        // Unlike the hash check, this one covers `script-src` too.
        EXPECT_EQ(sources.find("nonce"), std::string::npos) << name;
    }
}

TEST(SecurityPolicy, WithoutHashesScriptsComeOnlyFromTheOrigin) {
    // With nothing to append, no trailing space may remain either.
    EXPECT_EQ(directives(completed_policy({})).at("script-src"), "'self'");
}

}  // namespace
}  // namespace tolvane::shell
