import { describe, expect, it } from "vitest";
import type { InstallInfo } from "../../../src/bindings/types";
import { bannerKey, bannerShown } from "../../../src/features/updates/banner_state";
import { CommandError } from "../../../src/bindings/commands";
import { UpdateService, type UpdateStatus } from "../../../src/features/updates/update_service";
import type { DownloadEvent, PendingUpdate, Updater } from "../../../src/features/updates/updater";

function service(installSource: string, check: Updater["check"], edition = "cuda") {
  const targets: Array<string | null> = [];
  let restarted = false;
  const updater: Updater = {
    check: (target) => {
      targets.push(target);
      return check(target);
    },
    async downloadAndInstall(_update: PendingUpdate, onEvent: (event: DownloadEvent) => void) {
      onEvent({ event: "Started", contentLength: 300 });
      onEvent({ event: "Progress", chunkLength: 100 });
      onEvent({ event: "Progress", chunkLength: 200 });
      onEvent({ event: "Finished" });
    },
    async restart() {
      restarted = true;
    },
  };
  const info: InstallInfo = { edition, bundleType: "deb", installSource };
  const svc = new UpdateService({ updater, platform: async () => "linux", installInfo: async () => info });
  return { svc, targets, restarted: () => restarted };
}

const offer = (version: string, rawJson: unknown = {}): PendingUpdate => ({ version, notes: "Fixes", date: null, rawJson });

describe("UpdateService", () => {
  it("never checks an installation whose source is none", async () => {
    const { svc, targets } = service("none", async () => offer("1.4.0"));
    await svc.check();
    expect(targets).toEqual([]);
    expect(bannerShown(svc.getStatus())).toBe(false);
  });

  it("offers an apt installation the package manager's way", async () => {
    const { svc, targets } = service("apt-repo", async () => offer("1.4.0"));
    await svc.check();
    expect(targets).toEqual(["linux-x86_64-deb"]);
    expect(svc.getStatus()).toMatchObject({ kind: "available", version: "1.4.0", installable: false, hint: "apt" });
  });

  it("refuses to install another edition's update", async () => {
    const { svc } = service("deb", async () => offer("1.4.0", { linux: { edition: "cpu" } }));
    await svc.check();
    expect(svc.getStatus()).toMatchObject({ installable: false, reason: "This update is built for a different edition of Tolvane." });
  });

  const UNOFFERED = "the platform `linux-x86_64-deb` was not found in the update manifest's `platforms`";
  it.each<[string, unknown, UpdateStatus]>([
    ["no build for the target", new CommandError(UNOFFERED, "unavailable", { what: "update_platform" }), { kind: "unavailable", reason: UNOFFERED }],
    ["the same words without the kind", new Error(UNOFFERED), { kind: "error", message: UNOFFERED }],
    ["another lack", new CommandError("no player", "unavailable", { what: "audio_player" }), { kind: "error", message: "no player" }],
    ["a failed exchange", "update request failed: connection refused", { kind: "error", message: "update request failed: connection refused" }],
  ])("a check failing with %s ends so", async (_case, thrown, status) => {
    const { svc } = service("deb", async () => {
      throw thrown;
    });
    await svc.check();
    expect(svc.getStatus()).toEqual(status);
  });

  it("downloads with progress, restarts and reports installing", async () => {
    const { svc, restarted } = service("deb", async () => offer("1.4.0"));
    const seen: string[] = [];
    svc.subscribe(() => {
      const s = svc.getStatus();
      seen.push(s.kind === "downloading" ? `${s.downloaded}/${s.total}` : s.kind);
    });
    await svc.check();
    await svc.installIfAvailable();
    expect(seen).toEqual(["checking", "available", "0/null", "0/300", "100/300", "300/300", "300/300", "installing"]);
    expect(restarted()).toBe(true);
  });

  it("keys a dismissal by version, so a new version shows again", async () => {
    let version = "1.4.0";
    const { svc } = service("deb", async () => offer(version));
    await svc.check();
    const first = bannerKey(svc.getStatus());
    await svc.check();
    expect(bannerKey(svc.getStatus())).toBe(first);
    version = "1.5.0";
    await svc.check();
    expect(bannerKey(svc.getStatus())).toBe("available:1.5.0");
  });
});
