/*
 * Runs the update installation from signed manifest to package installer without touching the
 * system. A loopback server hands out the manifest, its signature and the package; `find_update`
 * turns the manifest into an offer, and `install_update` downloads, verifies and passes the file
 * to a shell script that stands in for `pkexec`. The script's recordings, the collected progress
 * events and the emptiness of the private temporary folder show what happened. Further tests drive
 * the same path through `Updater`, with its own thread and callbacks, and call the installer
 * directly.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>

#include "shell/package_installer.hpp"
#include "shell/update_install.hpp"
#include "shell/updater.hpp"
#include "support/loopback_http_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "updater_signer.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;
using testing::base64;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Signer;
using Kind = DownloadEvent::Kind;

constexpr std::string_view TARGET = "linux-x86_64-deb";

// The mode is set after writing, since a program found on PATH must be executable to be started.
void write_program(const std::filesystem::path& path, std::string_view script) {
    testing::write_file(path, script);
    ::chmod(path.c_str(), 0755);
}

// Takes only lines ended by a newline: "a\n\nb" gives "a" and "", and the unfinished "b" is
// dropped. The recording script ends each argument with a newline, so empty arguments would be
// kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(DownloadEventJson, IsWhatThePageReads) {
    // The JSON library writes object keys in alphabetical order, which is why `event` comes last
    // in these texts. An unknown length is written as null, while a field that belongs to another
    // kind is left out.
    EXPECT_EQ(download_event_json({.kind = Kind::Started, .content_length = 300}),
              R"({"contentLength":300,"event":"Started"})");
    EXPECT_EQ(download_event_json({.kind = Kind::Started}),
              R"({"contentLength":null,"event":"Started"})");
    EXPECT_EQ(download_event_json({.kind = Kind::Progress, .chunk_length = 16384}),
              R"({"chunkLength":16384,"event":"Progress"})");
    EXPECT_EQ(download_event_json({.kind = Kind::Finished}), R"({"event":"Finished"})");
}

// A signed manifest offering 1.4.0 with a package on the loopback server, a
// private TMPDIR, and a PATH holding only a recording `pkexec` and an `apt-get`
// that must never run itself.
class UpdateInstallTest : public ::testing::Test {
public:
    // The handler runs while a test may be changing the replies, so both sides take `m_mutex`. The
    // body then prepares a good default: an installer that succeeds and a correctly signed
    // package. A failure test therefore has to spoil just one thing.
    UpdateInstallTest()
        : m_server([this](const testing::LoopbackRequest& request) {
              std::lock_guard lock(m_mutex);
              if (request.target == "/updates/latest.json") return reply(m_manifest);
              // Signed at request time from the current manifest, so whatever `serve_package` puts
              // there verifies. Faults in these tests thus reach the installation step instead of
              // being stopped at the manifest.
              if (request.target == "/updates/latest.json.sig") {
                  return reply(m_signer.sign(m_manifest));
              }
              if (request.target == "/pkg/update.deb") return m_package_reply;
              return testing::LoopbackReply{.status = 404};
          }) {
        // The distinct exit code would fail the installation if this program were started
        // directly.
        write_program(m_bin / "apt-get", "#!/bin/sh\nexit 99\n");
        set_installer_exit(0);
        serve_package(m_package, m_signer.sign(m_package, true));
    }

    static testing::LoopbackReply reply(std::string body) {
        return testing::LoopbackReply{.body = std::move(body)};
    }

    // The fake prompt records its arguments and the package it was handed.
    void set_installer_exit(int code) {
        // The script empties `argv` first and then appends one argument per line, so a second run
        // does not add to the first. It copies its fourth argument, the package path, while that
        // file still exists. `/bin/cat` is spelled out because PATH holds only the test's folder.
        // Calling this again replaces the script, which is how a test picks another exit code.
        write_program(
            m_bin / "pkexec",
            fmt::format("#!/bin/sh\n"
                        ": > {0}/argv\n"
                        "for arg in \"$@\"; do printf '%s\\n' \"$arg\" >> {0}/argv; done\n"
                        "/bin/cat \"$4\" > {0}/package\n"
                        "echo 'Reading package lists...'\n"
                        "echo 'E: Unmet dependencies' >&2\n"
                        "exit {1}\n",
                        m_record.path().string(), code));
    }

    // `entry` replaces the platform entry; by default it names the package and its signature.
    void serve_package(std::string_view package, std::string signature,
                       std::optional<json> entry = std::nullopt) {
        std::lock_guard lock(m_mutex);
        m_package_reply = testing::LoopbackReply{.body = std::string(package)};
        // The plain `linux-x86_64` entry stays in every manifest, so a check without a target also
        // finds an offer. `entry` may be malformed on purpose, down to not being an object.
        json platforms{
            {"linux-x86_64", {{"url", "https://example.invalid/a.AppImage"}, {"signature", "x"}}},
            {TARGET, entry.value_or(json{{"url", m_server.url("/pkg/update.deb")},
                                         {"signature", std::move(signature)}})}};
        m_manifest = json{{"version", "1.4.0"}, {"platforms", platforms}}.dump(2);
    }
    // Changes only what the server sends. The manifest and signature stay, so this must come after
    // `serve_package`, which resets the reply.
    void set_package_reply(testing::LoopbackReply reply) {
        std::lock_guard lock(m_mutex);
        m_package_reply = std::move(reply);
    }

    // The stall limit of one second is kept well below the pauses used by the stalled case. Plain
    // HTTP has to be allowed explicitly for the loopback server.
    UpdaterSettings settings() const {
        return UpdaterSettings{.endpoint = m_server.url("/updates/latest.json"),
                               .pubkey = m_signer.public_key_file_base64(),
                               .timeout = std::chrono::seconds(5),
                               .download_stall_timeout = std::chrono::seconds(1),
                               .loopback_http = LoopbackHttp::Allowed};
    }

    // Finds the update as an application at version 1.3.1 would. The result has two layers, an
    // error or an optional update, and both are checked before use. On failure the test is marked
    // failed and an empty offer is returned, because a function with a return value cannot use
    // ASSERT.
    UpdateOffer offer(std::optional<std::string> target = std::string(TARGET)) const {
        auto found = find_update(m_client, settings(), "1.3.1", target);
        EXPECT_TRUE(found && *found) << (found ? "no update" : found.error().message);
        return found && *found ? (*found)->offer : UpdateOffer{};
    }

    // The settings are passed separately from the offer, so a test can check for the update under
    // good settings and install under altered ones.
    TextResult<void> install(const UpdateOffer& offered, const UpdaterSettings& with) {
        return install_update(m_client, with, offered,
                              [this](const DownloadEvent& event) { m_events.push_back(event); });
    }
    TextResult<void> install() { return install(offer(), settings()); }

    // Adds up chunk lengths, which are increments and not running totals.
    std::uint64_t progress_total() const {
        std::uint64_t total = 0;
        for (const DownloadEvent& event : m_events) {
            if (event.kind == Kind::Progress) total += event.chunk_length;
        }
        return total;
    }
    // The script creates `argv` as its first action, so the file's presence shows that the prompt
    // was started, even if it then failed.
    bool installer_ran() const { return std::filesystem::exists(m_record / "argv"); }
    bool temp_is_empty() const { return std::filesystem::is_empty(m_tmp.path()); }

    // Order matters from here on: the folders are built before the environment variables that name
    // them, and the variables are restored before the folders go away.
    testing::TempDir m_tmp;
    testing::TempDir m_bin;
    testing::TempDir m_record;
    testing::ScopedEnv m_tmpdir_env{"TMPDIR", m_tmp.path().string()};
    testing::ScopedEnv m_path_env{"PATH", m_bin.path().string()};
    Signer m_signer{"KEYID-01"};
    // 200000 + 7 = 200007 bytes, large enough to arrive in several pieces and with an ending that
    // shows a cut. The interrupted download announces the same number.
    const std::string m_package = std::string(200000, 'p') + "the end";
    http::HttpClient m_client;
    std::vector<DownloadEvent> m_events;
    std::mutex m_mutex;
    std::string m_manifest;
    testing::LoopbackReply m_package_reply;
    // Last on purpose: its handler reads the members above, so they must exist before it starts
    // and outlive it.
    testing::LoopbackHttpServer m_server;
};

TEST_F(UpdateInstallTest, VerifiedPackageGoesToTheInstallerWithProgress) {
    const struct {
        const char* name;
        bool prehashed;
        // The manifest may carry the signature file either as its plain text or wrapped once more
        // in Base64; the two cases cover one form each.
        bool base64_signature;
        bool chunked;
    } cases[] = {
        {"prehashed, Base64 signature, sized body", true, true, false},
        {"legacy signature as text, chunked body", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string signature = m_signer.sign(m_package, c.prehashed);
        serve_package(m_package, c.base64_signature ? base64(signature) : signature);
        if (c.chunked) {
            // Pieces of 70000, 70000 and 60007 bytes, sent without a total length.
            set_package_reply(testing::LoopbackReply{.chunks = {m_package.substr(0, 70000),
                                                                m_package.substr(70000, 70000),
                                                                m_package.substr(140000)}});
        }
        // Both cases share one fixture, so events of the first would otherwise be counted in the
        // second.
        m_events.clear();

        TextResult<void> installed = install();
        ASSERT_TRUE(installed) << installed.error();

        // At least a start, one piece of progress and an end; the number of pieces in between is
        // left open.
        ASSERT_GE(m_events.size(), 3u);
        EXPECT_EQ(m_events.front().kind, Kind::Started);
        // A chunked response carries no Content-Length, so the size is unknown at the start.
        EXPECT_EQ(m_events.front().content_length,
                  c.chunked ? std::nullopt : std::optional<std::uint64_t>(m_package.size()));
        EXPECT_EQ(m_events.back().kind, Kind::Finished);
        EXPECT_EQ(progress_total(), m_package.size());

        const std::vector<std::string> argv = lines_of(testing::read_file(m_record / "argv"));
        ASSERT_EQ(argv.size(), 4u);
        // The program name must have been resolved to a full path through PATH before it was
        // handed to the prompt.
        EXPECT_THAT(std::vector(argv.begin(), argv.begin() + 3),
                    ElementsAre((m_bin / "apt-get").string(), "install", "-y"));
        const std::filesystem::path handed = argv[3];
        EXPECT_TRUE(handed.is_absolute());
        // The package sits in a folder of its own directly below TMPDIR, hence two steps up.
        EXPECT_EQ(handed.parent_path().parent_path(), m_tmp.path());
        EXPECT_EQ(handed.filename(), "update.deb");
        // Compares the copy made by the script, as the handed file itself must be gone by the next
        // line.
        EXPECT_EQ(testing::read_file(m_record / "package"), m_package);
        EXPECT_TRUE(temp_is_empty());
    }
}

struct FailureCase {
    const char* name;
    // Receives the fixture and the settings for the installation, and may change either. These
    // functions are not members of the fixture, which is why its members are public.
    std::function<void(UpdateInstallTest&, UpdaterSettings&)> arrange;
    const char* error;
    // When false, the test also demands that the prompt was never started, so the refusal must
    // come before it.
    bool installer_may_run = false;
};

class UpdateInstallFailureTest : public UpdateInstallTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

// `arrange` has to run before `offer()`, so that the altered manifest is the one that gets read.
// Changes to `with` reach the installation alone, because `offer()` builds its own settings. The
// temporary folder must be empty after each failure, including one reported by the installer
// itself.
TEST_P(UpdateInstallFailureTest, FailsWithItsTextAndLeavesNothingBehind) {
    UpdaterSettings with = settings();
    GetParam().arrange(*this, with);
    TextResult<void> installed = install(offer(), with);
    ASSERT_FALSE(installed);
    EXPECT_THAT(installed.error(), HasSubstr(GetParam().error));
    EXPECT_TRUE(temp_is_empty());
    if (!GetParam().installer_may_run) {
        EXPECT_FALSE(installer_ran());
    }
}

// Works on its own copy and swaps one byte from 'p' to 'q'. The length stays the same, so a size
// check could not notice the change.
std::string tampered(std::string package) {
    package[1000] = 'q';
    return package;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInstallFailureTest,
    ::testing::Values(
        FailureCase{"tampered_package",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        f.serve_package(tampered(f.m_package), f.m_signer.sign(f.m_package, true));
                    },
                    "the update package was refused: the update signature does not match its "
                    "content"},
        FailureCase{"tampered_package_legacy_signature",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        // The signature covers the package bytes themselves here, where the case
                        // above signs their hash.
                        f.serve_package(tampered(f.m_package), f.m_signer.sign(f.m_package, false));
                    },
                    "the update package was refused: the update signature does not match its "
                    "content"},
        FailureCase{"signed_by_another_key",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        // This signer has another key ID as well as another key, and the message
                        // names the key as the cause, not the content.
                        f.serve_package(f.m_package, Signer("KEYID-02").sign(f.m_package, true));
                    },
                    "the update package was refused: the update is signed with a different key"},
        FailureCase{"not_a_signature",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        f.serve_package(f.m_package, "bm90IGEgc2lnbmF0dXJl");
                    },
                    "the update package was refused: the update signature is not a minisign "
                    "signature"},
        FailureCase{"plain_http",
                    [](UpdateInstallTest&, UpdaterSettings& with) {
                        // The offer was found with loopback HTTP allowed; the package's `http`
                        // address is then refused at installation.
                        with.loopback_http = LoopbackHttp::Refused;
                    },
                    "the update package is not offered over https"},
        FailureCase{"entry_without_url",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        f.serve_package(f.m_package, "", json{{"signature", "x"}});
                    },
                    "the update manifest's platform `linux-x86_64-deb` gives no package `url`"},
        FailureCase{"entry_not_an_object",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        f.serve_package(f.m_package, "", json("https://example.invalid/a.deb"));
                    },
                    "the update manifest's platform `linux-x86_64-deb` gives no package `url`"},
        FailureCase{
            "entry_without_signature",
            [](UpdateInstallTest& f, UpdaterSettings&) {
                f.serve_package(f.m_package, "", json{{"url", f.m_server.url("/pkg/update.deb")}});
            },
            "the update manifest's platform `linux-x86_64-deb` gives no package "
            "`signature`"},
        FailureCase{"package_missing_on_the_server",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        f.set_package_reply(testing::LoopbackReply{.status = 404, .body = "gone"});
                    },
                    "update server error: 404 Not Found for the update package"},
        FailureCase{"interrupted_download",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        // A hand-written response that promises 200007 bytes and delivers 5000.
                        f.set_package_reply(testing::LoopbackReply{
                            .raw = "HTTP/1.1 200 OK\r\nContent-Length: 200007\r\n\r\n" +
                                   f.m_package.substr(0, 5000)});
                    },
                    "the update download failed: "},
        FailureCase{"stalled_download",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        // After the first 100 bytes comes a pause of 4 seconds, beyond the stall
                        // limit of 1 second but within the 5 seconds of `timeout`.
                        f.set_package_reply(testing::LoopbackReply{
                            .chunks = {f.m_package.substr(0, 100), f.m_package.substr(100)},
                            .chunk_gap = std::chrono::seconds(4)});
                    },
                    "the update download failed: "},
        FailureCase{"installer_fails",
                    [](UpdateInstallTest& f, UpdaterSettings&) { f.set_installer_exit(100); },
                    "the package installer failed with exit code 100: E: Unmet dependencies", true},
        FailureCase{"no_privilege_prompt",
                    [](UpdateInstallTest& f, UpdaterSettings&) {
                        // The constructor has already written the script, so it is removed again;
                        // PATH then holds just `apt-get`.
                        std::filesystem::remove(f.m_bin.path() / "pkexec");
                    },
                    "the package installer cannot run: `pkexec` was not found on PATH"}),
    [](const ::testing::TestParamInfo<FailureCase>& param_info) { return param_info.param.name; });

TEST_F(UpdateInstallTest, OnlyDebTargetsAreInstalledHere) {
    // Without a target the offer comes from the plain `linux-x86_64` entry. That is a valid
    // update, yet installing it is refused before a single event is sent.
    TextResult<void> installed = install(offer(std::nullopt), settings());
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(),
              "installing updates is not supported by this build; download the new version to "
              "update");
    EXPECT_TRUE(m_events.empty());
}

TEST_F(UpdateInstallTest, UpdaterInstallsOnlyWhatItOfferedAndOneAtATime) {
    // Turns a callback interface into a plain call: `start` receives the reply function, and the
    // calling thread waits until it has been used.
    const auto answer_of = [](auto&& start) {
        std::promise<CommandReply> answered;
        start([&answered](CommandReply outcome) { answered.set_value(std::move(outcome)); });
        return answered.get_future().get();
    };
    // Declared outside the block because its answer arrives while the Updater is being closed, so
    // it has to outlive the Updater.
    std::promise<CommandReply> first;
    {
        Updater updater(settings(), "1.3.1");
        const auto install_now = [&updater](UpdaterReply reply) {
            updater.download_and_install(
                "1.4.0", [](const DownloadEvent&) {}, std::move(reply));
        };
        // The server does offer 1.4.0, but this Updater has not checked yet, so it has nothing on
        // offer.
        EXPECT_EQ(answer_of(install_now).error().message,
                  "update 1.4.0 is not on offer; check for updates again");

        ASSERT_TRUE(answer_of([&updater](UpdaterReply reply) {
            updater.check(std::string(TARGET), std::move(reply));
        }));
        // A check has now put 1.4.0 on offer; asking for a different version is still refused.
        EXPECT_EQ(answer_of([&updater](UpdaterReply reply) {
                      updater.download_and_install(
                          "1.5.0", [](const DownloadEvent&) {}, std::move(reply));
                  })
                      .error()
                      .message,
                  "update 1.5.0 is not on offer; check for updates again");

        // A slow download holds the install while a second one is asked for.
        set_package_reply(testing::LoopbackReply{
            .chunks = std::vector<std::string>(50, m_package.substr(0, 4000)),
            .chunk_gap = std::chrono::milliseconds(100)});
        // The reply set above is 50 pieces 100 ms apart, nearly five seconds in total, with pauses
        // far below the stall limit. That leaves time for the second request and for closing.
        std::promise<void> started;
        updater.download_and_install(
            "1.4.0",
            [&started, once = std::make_shared<std::once_flag>()](const DownloadEvent&) {
                // Several events arrive, but a promise can be set only once. The flag is held by a
                // shared pointer because a `once_flag` cannot be copied, and the callback has to
                // stay copyable.
                std::call_once(*once, [&started] { started.set_value(); });
            },
            [&first](CommandReply outcome) { first.set_value(std::move(outcome)); });
        // The first event proves that the download has begun, so the next request really meets a
        // running installation.
        started.get_future().wait();
        EXPECT_EQ(answer_of(install_now).error().message, "an update is already being installed");
    }  // closing the Updater cancels the download in flight
    EXPECT_EQ(first.get_future().get().error().message, "the update download was cancelled");
    EXPECT_FALSE(installer_ran());
    EXPECT_TRUE(temp_is_empty());
}

TEST(PackageInstaller, HandsOnlyAbsoluteExistingFiles) {
    // `/bin/true` would report success if it were started, so the expected error can come only
    // from the check on the path.
    const PackageInstaller installer{.prompt = "/bin/true", .apt_get = "/usr/bin/apt-get"};
    testing::TempDir dir;
    // One relative path, one absolute path with no file behind it, and one that exists but is a
    // folder.
    for (const std::filesystem::path& package :
         {std::filesystem::path("update.deb"), dir / "missing.deb", dir.path()}) {
        TextResult<void> installed = installer.install(package);
        ASSERT_FALSE(installed) << package;
        EXPECT_THAT(installed.error(), HasSubstr("is not an existing file")) << package;
    }
}

}  // namespace
}  // namespace tolvane::shell
