/*
 * Tests the check for updates, from comparing version numbers to the answer the interface
 * receives. The fixture serves a manifest and its signature from a loopback server, and
 * `check_for_update` fetches both, verifies them, compares versions and picks the platform. A
 * tested answer is either JSON, the text `null` for no update, or a rejection whose message is
 * compared. Tables cover the version order and the faults, and the last test runs the check
 * through `Updater` on its own thread.
 */
#include "shell/updater.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "shell/update_signature.hpp"
#include "support/lacking.hpp"
#include "support/loopback_http_server.hpp"
#include "updater_signer.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;
using testing::base64;
using ::testing::HasSubstr;
using testing::Signer;

struct VersionCase {
    const char* left;
    const char* right;
    // How `left` stands to `right`; empty when the versions cannot be compared because one is
    // malformed.
    std::optional<std::strong_ordering> expected;
};

class VersionOrderTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionOrderTest, Orders) {
    EXPECT_EQ(compare_versions(GetParam().left, GetParam().right), GetParam().expected)
        << GetParam().left << " vs " << GetParam().right;
}

// A leading `v` and build data after `+` do not count. Numbers compare as numbers, so 1.10.0 is
// above 1.9.9 and beta.2 below beta.10. A pre-release ranks below its release, a numeric
// identifier below a word, and a shorter list below a longer one that begins alike. The last four
// are refused for a lacking part, a leading zero, an empty pre-release and not being a version at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionOrderTest,
    ::testing::Values(VersionCase{"1.4.0", "1.3.1", std::strong_ordering::greater},
                      VersionCase{"1.3.1", "1.3.1", std::strong_ordering::equal},
                      VersionCase{"v1.3.1", "1.3.1", std::strong_ordering::equal},
                      VersionCase{"1.3.1+build.7", "1.3.1", std::strong_ordering::equal},
                      VersionCase{"1.10.0", "1.9.9", std::strong_ordering::greater},
                      VersionCase{"1.4.0-beta.1", "1.4.0", std::strong_ordering::less},
                      VersionCase{"1.4.0-beta.2", "1.4.0-beta.10", std::strong_ordering::less},
                      VersionCase{"1.4.0-1", "1.4.0-alpha", std::strong_ordering::less},
                      VersionCase{"1.4.0-beta", "1.4.0-beta.1", std::strong_ordering::less},
                      VersionCase{"1.4", "1.3.1", std::nullopt},
                      VersionCase{"1.04.0", "1.3.1", std::nullopt},
                      VersionCase{"1.4.0-", "1.3.1", std::nullopt},
                      VersionCase{"latest", "1.3.1", std::nullopt}));

// A complete manifest in which only the version varies. `linux` is not among the answer's own
// fields and must still come back inside `rawJson`. The signatures in `platforms` are
// placeholders, since a check does not download packages.
json manifest_of(std::string_view version) {
    return json{
        {"version", version},
        {"notes", "Faster exports"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", "https://example.invalid/a.AppImage"}, {"signature", "x"}}},
          {"linux-x86_64-deb", {{"url", "https://example.invalid/a.deb"}, {"signature", "y"}}}}},
        {"linux", {{"edition", "cuda"}}}};
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // The manifest's signature is stored and not computed on request, so a test can serve a pair
    // that does not match. Paths other than these two answer 404, which the fault table uses.
    UpdateCheckTest()
        : m_server([this](const testing::LoopbackRequest& request) {
              std::lock_guard lock(m_mutex);
              if (request.target == "/updates/latest.json") return reply(m_manifest);
              if (request.target == "/updates/latest.json.sig") return reply(m_signature);
              return testing::LoopbackReply{.status = 404};
          }) {}

    static testing::LoopbackReply reply(std::string body) {
        return testing::LoopbackReply{.body = std::move(body)};
    }

    void serve(std::string manifest, std::string signature) {
        std::lock_guard lock(m_mutex);
        m_manifest = std::move(manifest);
        m_signature = std::move(signature);
    }
    // Serialises once and uses that same text for serving and signing, because the signature
    // covers exact bytes and not the JSON's meaning.
    void serve_signed(const json& manifest) {
        const std::string text = manifest.dump(2);
        serve(text, m_signer.sign(text));
    }

    UpdaterSettings settings() const {
        return UpdaterSettings{.endpoint = m_server.url("/updates/latest.json"),
                               .pubkey = m_signer.public_key_file_base64(),
                               .timeout = std::chrono::seconds(5)};
    }

    // Every check through this helper plays an application at version 1.3.1; without a target the
    // default platform is looked up.
    CommandReply check(std::optional<std::string> target = std::nullopt) const {
        return check_for_update(m_client, settings(), "1.3.1", target);
    }

    Signer m_signer{"KEYID-01"};
    http::HttpClient m_client;
    std::mutex m_mutex;
    std::string m_manifest;
    std::string m_signature;
    // Comes last so that the members its handler reads are built before it and destroyed after it.
    testing::LoopbackHttpServer m_server;
};

TEST_F(UpdateCheckTest, NewerSignedManifestIsOffered) {
    const json manifest = manifest_of("1.4.0");
    // Both signature forms must be accepted, with and without an explicit target.
    for (const bool prehashed : {false, true}) {
        const std::string text = manifest.dump(2);
        serve(text, m_signer.sign(text, prehashed));
        for (const std::optional<std::string>& target :
             {std::optional<std::string>(), std::optional<std::string>("linux-x86_64-deb")}) {
            CommandReply outcome = check(target);
            ASSERT_TRUE(outcome) << outcome.error().message;
            // Compared as parsed JSON, so key order and spacing do not matter. `notes` becomes
            // `body` and `pub_date` becomes `date`.
            EXPECT_EQ(json::parse(*outcome), (json{{"version", "1.4.0"},
                                                   {"body", "Faster exports"},
                                                   {"date", "2026-12-01T10:00:00Z"},
                                                   {"rawJson", manifest}}));
        }
    }
}

TEST_F(UpdateCheckTest, MissingNotesAndDateAreNull) {
    json manifest = manifest_of("2.0.0");
    manifest.erase("notes");
    manifest.erase("pub_date");
    // Signing happens after the fields are removed, so the signature matches the shortened
    // manifest.
    serve_signed(manifest);
    CommandReply outcome = check();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(json::parse(*outcome)["body"].is_null());
    EXPECT_TRUE(json::parse(*outcome)["date"].is_null());
}

TEST_F(UpdateCheckTest, SameOrOlderVersionIsNoUpdate) {
    // Covers the same version, an older patch, a pre-release of the installed version, which ranks
    // below it, and an older minor version.
    for (const char* version : {"1.3.1", "1.3.0", "1.3.1-rc.1", "0.9.0"}) {
        json manifest = manifest_of(version);
        manifest.erase("platforms");  // not needed when nothing is offered
        serve_signed(manifest);
        CommandReply outcome = check("linux-x86_64-deb");
        ASSERT_TRUE(outcome) << version << ": " << outcome.error().message;
        // No update is a success carrying the JSON text `null`, not an error.
        EXPECT_EQ(*outcome, "null") << version;
    }
}

TEST_F(UpdateCheckTest, RefusesWhatDoesNotVerify) {
    const std::string text = manifest_of("1.4.0").dump(2);
    std::string tampered = text;
    // Keeps the length and leaves valid JSON with a newer version, so that nothing but the
    // signature can give the change away.
    tampered.replace(tampered.find("1.4.0"), 5, "9.9.9");
    const Signer stranger("KEYID-02");
    std::string bad_comment = m_signer.sign(text);
    // Alters the trusted comment alone. The signature over the manifest still matches, so this is
    // caught by the second signature, which covers the comment.
    bad_comment.replace(bad_comment.find("timestamp:"), 10, "timestamp;");

    const struct {
        const char* name;
        std::string manifest;
        std::string signature;
        const char* error;
    } cases[] = {
        {"tampered manifest", tampered, m_signer.sign(text), "does not match its content"},
        {"another key", text, stranger.sign(text), "signed with a different key"},
        {"altered trusted comment", text, bad_comment, "trusted comment does not verify"},
        {"not a signature", text, "hello\n", "not a minisign signature"},
        {"empty signature", text, "", "not a minisign signature"},
    };
    for (const auto& c : cases) {
        serve(c.manifest, c.signature);
        CommandReply outcome = check();
        ASSERT_FALSE(outcome) << c.name;
        // The common prefix names the manifest; the part checked below gives the cause.
        EXPECT_THAT(outcome.error().message, HasSubstr("the update manifest was refused: "))
            << c.name;
        EXPECT_THAT(outcome.error().message, HasSubstr(c.error)) << c.name;
    }
}

TEST_F(UpdateCheckTest, MissingPlatformIsReportedInTheInterfacesTerms) {
    json manifest = manifest_of("1.4.0");
    manifest["platforms"].erase("linux-x86_64");
    manifest["platforms"].erase("linux-x86_64-deb");
    serve_signed(manifest);
    // The interface tells an unavailable target from other errors by the kind and the record.
    const Rejection unoffered_target = check("linux-x86_64-deb").error();
    EXPECT_EQ(unoffered_target.message,
              "the platform `linux-x86_64-deb` was not found in the update manifest's "
              "`platforms`");
    EXPECT_TRUE(testing::lacks(unoffered_target, "update_platform"));
    const Rejection unoffered_default = check().error();
    EXPECT_EQ(unoffered_default.message,
              "none of the fallback platforms [`linux-x86_64`] were found in the update "
              "manifest's `platforms`");
    EXPECT_TRUE(testing::lacks(unoffered_default, "update_platform"));
}

// `Contains` is for messages where just a part is fixed by the table.
enum class Match { Exact, Contains };

// One fault at a time: the manifest served (signed with the trusted key) and a
// change to the settings, against the text the check reports.
struct FaultCase {
    const char* name;
    json manifest;
    // A plain function pointer, so the lambdas in the table cannot capture; the server is passed
    // in because its address is known only at run time. Null leaves the settings as they are.
    void (*adjust)(UpdaterSettings&, const testing::LoopbackHttpServer&);
    const char* expected;
    Match match;
};

// GoogleTest finds this by argument lookup and shows the case's name in place of its raw contents.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateCheckFault : public UpdateCheckTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdateCheckFault, IsReportedWithItsText) {
    const FaultCase& c = GetParam();
    serve_signed(c.manifest);
    UpdaterSettings adjusted = settings();
    if (c.adjust != nullptr) c.adjust(adjusted, m_server);
    // Called directly, because `check()` would build fresh settings and lose the adjustment.
    CommandReply outcome = check_for_update(m_client, adjusted, "1.3.1", std::nullopt);
    ASSERT_FALSE(outcome) << *outcome;
    // These faults carry no kind, which sets them apart from an unavailable platform.
    EXPECT_FALSE(outcome.error().kind) << c.name;
    if (c.match == Match::Exact) {
        EXPECT_EQ(outcome.error().message, c.expected);
    } else {
        EXPECT_THAT(outcome.error().message, HasSubstr(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ManifestAndTransport, UpdateCheckFault,
    ::testing::Values(
        FaultCase{"no_version", json{{"notes", "no version"}}, nullptr,
                  "the update manifest has no `version`", Match::Exact},
        FaultCase{"version_not_semantic", manifest_of("soon"), nullptr,
                  "the update manifest's version `soon` is not a semantic version", Match::Exact},
        FaultCase{"not_an_object", json::array({1, 2}), nullptr,
                  "the update manifest is not a JSON object", Match::Exact},
        FaultCase{"not_found", manifest_of("1.4.0"),
                  [](UpdaterSettings& s, const testing::LoopbackHttpServer& server) {
                      // The server runs, but its handler does not know this path.
                      s.endpoint = server.url("/elsewhere.json");
                  },
                  "update server error: 404 Not Found", Match::Contains},
        FaultCase{"unreachable", manifest_of("1.4.0"),
                  [](UpdaterSettings& s, const testing::LoopbackHttpServer&) {
                      // A port without a listener, so the request fails before there is a
                      // response.
                      s.endpoint = fmt::format("http://127.0.0.1:{}/latest.json",
                                               testing::LoopbackHttpServer::unused_port());
                  },
                  "update request failed: ", Match::Contains},
        FaultCase{"no_key", manifest_of("1.4.0"),
                  [](UpdaterSettings& s, const testing::LoopbackHttpServer&) { s.pubkey.clear(); },
                  "no update verification key is configured", Match::Exact},
        FaultCase{"bad_key", manifest_of("1.4.0"),
                  [](UpdaterSettings& s, const testing::LoopbackHttpServer&) {
                      // The outer Base64 is valid; the fault lies in the key line inside it.
                      s.pubkey = base64("untrusted comment: x\nnot-a-key\n");
                  },
                  "not a minisign public key", Match::Contains}),
    [](const ::testing::TestParamInfo<FaultCase>& param_info) {
        // Becomes part of the test's name, so it may hold only letters, digits and underscores and
        // must be unique.
        return std::string(param_info.param.name);
    });

TEST_F(UpdateCheckTest, UpdaterAnswersFromItsOwnThread) {
    serve_signed(manifest_of("1.4.0"));
    // Outlives the Updater, since the callback refers to it from the other thread.
    std::promise<std::pair<CommandReply, std::thread::id>> answered;
    {
        Updater updater(settings(), "1.3.1");
        updater.check("linux-x86_64-deb", [&answered](CommandReply outcome) {
            // Runs on the thread that delivers the answer, so the ID recorded is that thread's.
            answered.set_value({std::move(outcome), std::this_thread::get_id()});
        });
    }  // waits for the check
    auto [outcome, thread] = answered.get_future().get();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(json::parse(*outcome)["version"], "1.4.0");
    EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace tolvane::shell
