import { afterEach, describe, expect, it } from "vitest";
import { asDownloadEvent, shellUpdater, type DownloadEvent, type PendingUpdate } from "../../../src/features/updates/updater";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc } from "../../support/fake_ipc";

afterEach(() => setNativeChannel(undefined));

const update: PendingUpdate = { version: "1.4.0", notes: null, date: null, rawJson: {} };
const INSTALL = "plugin:updater|download_and_install";

describe("asDownloadEvent", () => {
  it.each<[string, unknown, DownloadEvent | null]>([
    ["a start with its size", { event: "Started", contentLength: 300 }, { event: "Started", contentLength: 300 }],
    ["a start of unknown size", { event: "Started", contentLength: null }, { event: "Started", contentLength: null }],
    ["a start with a nonsense size", { event: "Started", contentLength: -1 }, { event: "Started", contentLength: null }],
    ["a chunk", { event: "Progress", chunkLength: 16384 }, { event: "Progress", chunkLength: 16384 }],
    ["a chunk without a length", { event: "Progress" }, null],
    ["the end", { event: "Finished" }, { event: "Finished" }],
    ["another event", { event: "Paused" }, null],
    ["not a record", "Started", null],
  ])("reads %s", (_name, payload, expected) => {
    expect(asDownloadEvent(payload)).toEqual(expected);
  });
});

describe("shellUpdater.downloadAndInstall", () => {
  it("passes the shell's progress events on and stops listening when done", async () => {
    const fake = installFakeIpc();
    let eventName = "";
    fake.answer(INSTALL, (args) => {
      eventName = String(args.progressEvent);
      fake.send(eventName, { event: "Started", contentLength: 300 });
      fake.send(eventName, { event: "Progress", chunkLength: 100 });
      fake.send(eventName, { event: "Bogus" });
      fake.send(eventName, { event: "Progress", chunkLength: 200 });
      fake.send(eventName, { event: "Finished" });
      return null;
    });
    const seen: DownloadEvent[] = [];
    await shellUpdater.downloadAndInstall(update, (event) => seen.push(event));

    expect(fake.calls.find((call) => call.name === INSTALL)?.args).toEqual({ version: "1.4.0", progressEvent: eventName });
    expect(eventName).toMatch(/^updater:progress-\d+$/);
    expect(seen).toEqual([
      { event: "Started", contentLength: 300 },
      { event: "Progress", chunkLength: 100 },
      { event: "Progress", chunkLength: 200 },
      { event: "Finished" },
    ]);
    expect(fake.listenerCount(eventName)).toBe(0);
  });

  it("rejects with the shell's text, stops listening, and gives each install its own event", async () => {
    const fake = installFakeIpc();
    const names: string[] = [];
    fake.answer(INSTALL, (args) => {
      names.push(String(args.progressEvent));
      throw "the update package was refused: the update signature does not match its content";
    });
    for (let attempt = 0; attempt < 2; attempt += 1) {
      await expect(shellUpdater.downloadAndInstall(update, () => {})).rejects.toBe(
        "the update package was refused: the update signature does not match its content",
      );
    }
    expect(new Set(names).size).toBe(2);
    for (const name of names) expect(fake.listenerCount(name)).toBe(0);
  });
});
