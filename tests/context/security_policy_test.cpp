/*
 * Checks the content security policy both as the string completed_policy() joins and as the
 * directive lists security_policy() returns. Tests on the string pass it through directives(),
 * which splits it into a map so that a directive can be looked up by name. Tests on the lists
 * compare release with development entry by entry, or change a field and complete the policy
 * again.
 */
#include "context/security_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolvane::context {
namespace {

// Splits at "; " and then at the first space, so "a x y; b z" gives a -> "x y" and b -> "z". A
// directive name that appears twice fails the emplace check, since the map would otherwise hide
// the second one.
std::map<std::string, std::string> directives(const std::string& policy) {
    std::map<std::string, std::string> parsed;
    std::size_t start = 0;
    while (start <= policy.size()) {
        std::size_t end = policy.find("; ", start);
        const std::string entry =
            policy.substr(start, end == std::string::npos ? end : end - start);
        const std::size_t space = entry.find(' ');
        EXPECT_TRUE(parsed.emplace(entry.substr(0, space), entry.substr(space + 1)).second)
            << entry;
        // The last entry has no separator after it, so the loop has to leave here; end + 2 would
        // wrap around from npos.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return parsed;
}

TEST(SecurityPolicy, CompletesOnlyTheScriptDirective) {
    const std::vector<std::string_view> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
    const auto policy = directives(completed_policy(security_policy(), hashes));
    EXPECT_EQ(policy.size(), 12u);
    EXPECT_EQ(policy.at("script-src"), "'self' 'sha256-AAA=' 'sha256-BBB='");
    EXPECT_EQ(policy.at("style-src"), "'self' 'unsafe-inline'");
    EXPECT_EQ(policy.at("default-src"), "'self'");
    EXPECT_EQ(policy.at("object-src"), "'none'");
    EXPECT_EQ(policy.at("img-src"), "'self' asset: http://asset.localhost data: blob:");
    EXPECT_EQ(policy.at("worker-src"), "'self' blob:");
    // Just the start of this list is pinned; sources after the prefix are not compared.
    EXPECT_TRUE(policy.at("connect-src")
                    .starts_with("'self' ipc: http://ipc.localhost asset: http://asset.localhost "
                                 "data: blob: https://*."));
    for (const auto& [name, sources] : policy) {
        if (name != "script-src") {
            EXPECT_EQ(sources.find("sha256"), std::string::npos) << name;
        }
        EXPECT_EQ(sources.find("nonce"), std::string::npos) << name;
    }
}

TEST(SecurityPolicy, WithoutHashesScriptsComeOnlyFromTheOrigin) {
    EXPECT_EQ(directives(completed_policy(security_policy(), {})).at("script-src"), "'self'");
}

TEST(SecurityPolicy, DevelopmentDiffersOnlyInScriptsAndTheDevServer) {
    const SecurityPolicy policy = security_policy();
    // The loop below indexes both lists with the same i, so a length mismatch has to stop the test
    // first.
    ASSERT_EQ(policy.development.size(), policy.release.size());
    for (std::size_t i = 0; i < policy.release.size(); ++i) {
        const CspDirective& release = policy.release[i];
        const CspDirective& development = policy.development[i];
        ASSERT_EQ(development.name, release.name);
        if (release.name == "script-src") {
            // The development sources are expected as one string holding all three keywords, not
            // as three elements; the vectors compare element by element.
            EXPECT_EQ(development.sources,
                      std::vector<std::string>{"'self' 'unsafe-inline' 'unsafe-eval'"});
        } else if (release.name == "connect-src") {
            std::vector<std::string> expected = release.sources;
            // Order matters in this comparison. The offset needs at least seven release sources,
            // and the dev server entries go right after them.
            expected.insert(expected.begin() + 7, {"ws://localhost:1420", "http://localhost:1420"});
            EXPECT_EQ(development.sources, expected);
        } else {
            EXPECT_EQ(development.sources, release.sources) << release.name;
        }
    }
}

TEST(SecurityPolicy, ScopesTheAssetProtocolToTheDataFolder) {
    const SecurityPolicy policy = security_policy();
    EXPECT_EQ(policy.asset_protocol_scope.allow,
              std::vector<std::string>{"$HOME/tolvane/studio/**"});
    EXPECT_TRUE(policy.asset_protocol_scope.deny.empty());
    EXPECT_FALSE(policy.asset_protocol_scope.require_literal_leading_dot);
    EXPECT_EQ(policy.exempt_from_completion, std::vector<std::string>{"style-src"});
    EXPECT_FALSE(policy.freeze_prototype);
}

TEST(SecurityPolicy, AnExemptDirectiveIsNeverCompleted) {
    SecurityPolicy policy = security_policy();
    // Replaces the exemption list, so script-src, which normally receives the hashes, must now
    // come out unchanged.
    policy.exempt_from_completion = {"script-src"};
    const std::vector<std::string_view> hashes = {"'sha256-AAA='"};
    EXPECT_EQ(directives(completed_policy(policy, hashes)).at("script-src"), "'self'");
}

}  // namespace
}  // namespace tolvane::context
