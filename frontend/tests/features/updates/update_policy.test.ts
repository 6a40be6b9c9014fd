import { describe, expect, it } from "vitest";
import type { InstallInfo } from "../../../src/bindings/types";
import type { Platform } from "../../../src/features/shell/platform";
import {
  formatBytes,
  linuxSection,
  offerTerms,
  updatePolicy,
} from "../../../src/features/updates/update_policy";

const info = (installSource: string, bundleType = "deb", edition = "cuda"): InstallInfo => ({ edition, bundleType, installSource });

describe("updatePolicy", () => {
  it.each<[Platform, InstallInfo | null, boolean, boolean, string | null]>([
    ["linux", info("none"), false, false, null],
    ["macos", info("none"), false, false, null],
    ["macos", info("macos"), true, true, null],
    ["windows", null, true, true, null],
    ["linux", info("apt-repo"), true, false, "apt"],
    ["linux", info("aur"), true, false, "aur"],
    ["linux", info("deb", "deb"), true, true, null],
    ["linux", info("deb", "appimage"), true, false, "download"],
    ["linux", info("unknown"), true, false, "download"],
    ["linux", null, true, false, "download"],
    ["android", info("deb"), false, false, null],
  ])("%s with %j", (platform, install, canCheck, canInstallInApp, manualHint) => {
    expect(updatePolicy(platform, install)).toEqual({ canCheck, canInstallInApp, manualHint, resolved: true });
  });
});

describe("offerTerms", () => {
  const debPolicy = updatePolicy("linux", info("deb"));
  it.each<[string, ReturnType<typeof updatePolicy>, unknown, boolean, string | null, string | null]>([
    ["installable deb", debPolicy, {}, true, null, null],
    ["edition mismatch", debPolicy, { linux: { edition: "cpu" } }, false, "download", "This update is built for a different edition of Tolvane."],
    ["manifest forbids", debPolicy, { linux: { in_app_install: false, in_app_install_reason: "Use the repo." } }, false, "download", "Use the repo."],
    ["apt repository", updatePolicy("linux", info("apt-repo")), { linux: "not an object" }, false, "apt", null],
  ])("%s", (_case, policy, raw, installable, hint, reason) => {
    expect(offerTerms(policy, info("deb"), linuxSection(raw))).toMatchObject({ installable, hint, reason });
  });
});

describe("formatBytes", () => {
  it.each<[number, string]>([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [500 * 1024, "500 KB"],
    [1024 * 1024, "1.0 MB"],
    [15.26 * 1024 * 1024, "15.3 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});
