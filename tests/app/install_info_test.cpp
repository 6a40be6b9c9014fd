/*
 * Tests how the app works out where its copy was installed from and whether it may check for
 * updates. The detection tests build small package-manager trees under a temporary root, so the
 * packages of the machine running them do not matter. An environment variable can override the
 * detection, and get_install_info joins the result with the update configuration and the bundle
 * type.
 */
#include "app/install_info.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

// The stream is a temporary that closes at the end of its statement, so the file is complete on
// disk when this returns. Binary mode keeps the bytes as given.
void put(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const std::string REPO_LINE = "deb https://apt.tolvane.studio/apt stable main\n";

TEST(InstallInfo, SourceFileTest) {
    // "Enabled" counts only within its own stanza, and a blank line starts a new one: in the fifth
    // case the first stanza is off, but the second has no such field and makes the answer true.
    // The field name and "OFF" match in any case and with spaces around them, while "disabled" is
    // not a word that switches off. The host name must match in its exact case.
    const std::pair<std::string, bool> cases[] = {
        {REPO_LINE, true},
        {"# " + REPO_LINE, false},
        {"Types: deb\nURIs: https://apt.tolvane.studio/apt\nEnabled: no\n", false},
        {"Types: deb\nURIs: https://apt.tolvane.studio/apt\n enabled :  OFF \n", false},
        {"Enabled: no\nURIs: https://apt.tolvane.studio/apt\n\nURIs: "
         "https://apt.tolvane.studio/apt\n",
         true},
        {"URIs: https://apt.tolvane.studio/apt\r\nEnabled: yes\r\n", true},
        {"URIs: https://apt.tolvane.studio/apt\nEnabled: disabled\n", true},
        {"deb https://APT.TOLVANE.STUDIO/apt stable main\n", false},
        // No-break spaces (U+00A0) are white space too.
        {"URIs: https://apt.tolvane.studio/apt\nEnabled:\u00a0no\n", false},
        {"\u00a0# " + REPO_LINE, false},
        {"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(enables_repository(text), expected) << text;
}

// Evidence piles up in one root, so each answer shows which rule wins over those already met: aur
// over apt-repo, and apt-repo over deb.
TEST(InstallInfo, DetectionRulesInOrder) {
    TempDir root;
    EXPECT_EQ(detect_install_source(root.path()), "unknown");
    put(root / "var/lib/dpkg/info/tolvane-cuda.list", "");
    EXPECT_EQ(detect_install_source(root.path()), "deb");
    put(root / "etc/apt/sources.list.d/old.save", REPO_LINE);
    // A main list that is not valid UTF-8 must not end the search; the line in the .save file
    // still counts.
    put(root / "etc/apt/sources.list", "\xff\xfe");
    EXPECT_EQ(detect_install_source(root.path()), "apt-repo");
    // The plain package name is no sign of an AUR install, so the answer stays as it was until the
    // -cuda-bin package appears.
    put(root / "var/lib/pacman/local/tolvane-1.0-1/desc", "");
    EXPECT_EQ(detect_install_source(root.path()), "apt-repo");
    put(root / "var/lib/pacman/local/tolvane-cuda-bin-1.0-1/desc", "");
    EXPECT_EQ(detect_install_source(root.path()), "aur");
}

TEST(InstallInfo, OverrideIsExact) {
    TempDir root;
    {
        ScopedEnv env("TOLVANE_UPDATE_SOURCE", "aur");
        EXPECT_EQ(install_source(root.path()), "aur");
    }
    // A value that differs in case, has a space or is empty is ignored; detection then runs on the
    // empty root and answers "unknown".
    for (const char* ignored : {"APT-REPO", " apt-repo", ""}) {
        ScopedEnv env("TOLVANE_UPDATE_SOURCE", ignored);
        EXPECT_EQ(install_source(root.path()), "unknown") << ignored;
    }
    // With no override and no root to pass, the install source depends on the machine, so only the
    // other two fields are checked.
    ScopedEnv unset("TOLVANE_UPDATE_SOURCE", std::nullopt);
    UpdateConfiguration configured{UpdateChecks::Configured};
    ipc::InstallInfo info = get_install_info(configured);
    EXPECT_EQ(info.edition, "cpu");
    EXPECT_EQ(info.bundle_type, "unknown");
}

// The packager's marker names the package kind; a build without one, as the
// run and test commands make, answers "unknown".
TEST(InstallInfo, BundleTypeFromThePackagersMarker) {
    // A marker outside the known kinds, such as "app", is not passed on but answers "unknown", as
    // the empty one does.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"deb", "deb"},  {"rpm", "rpm"},     {"appimage", "appimage"},
        {"", "unknown"}, {"app", "unknown"},
    };
    for (const auto& [marker, expected] : cases) EXPECT_EQ(bundle_type_named(marker), expected);
    UpdateConfiguration unconfigured{UpdateChecks::NotConfigured};
    EXPECT_EQ(get_install_info(unconfigured).bundle_type, "unknown");
}

// Without the manifest's endpoint and its verification key nothing can be
// checked, so the copy answers as one that nobody updates from here: the
// interface then never checks and shows no update error.
TEST(InstallInfo, AnUnconfiguredUpdaterMeansNoChecks) {
    // The override names a real source in both rounds, so "none" shows that the missing
    // configuration wins even over the override.
    for (const char* source : {"apt-repo", "deb"}) {
        ScopedEnv env("TOLVANE_UPDATE_SOURCE", source);
        UpdateConfiguration unconfigured{UpdateChecks::NotConfigured};
        EXPECT_EQ(get_install_info(unconfigured).install_source, "none") << source;
        UpdateConfiguration configured{UpdateChecks::Configured};
        EXPECT_EQ(get_install_info(configured).install_source, source);
    }
}

}  // namespace
}  // namespace tolvane::app
