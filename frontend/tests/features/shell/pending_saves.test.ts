import { describe, expect, it, vi } from "vitest";
import { flushPendingSaves, registerPendingSave } from "../../../src/features/shell/pending_saves";

describe("pending saves", () => {
  it("an old unregister does not remove a newer flush under the same key", async () => {
    const older = vi.fn();
    const newer = vi.fn();
    const unregisterOlder = registerPendingSave("doc", older);
    const unregisterNewer = registerPendingSave("doc", newer);
    unregisterOlder();
    await flushPendingSaves();
    expect(older).not.toHaveBeenCalled();
    expect(newer).toHaveBeenCalledOnce();
    unregisterNewer();
  });

  it("logs a failing flush and still runs the others", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const ok = vi.fn();
    const offs = [
      registerPendingSave("bad", () => Promise.reject(new Error("disk"))),
      registerPendingSave("good", ok),
    ];
    expect(await flushPendingSaves()).toEqual(["bad"]);
    expect(ok).toHaveBeenCalledOnce();
    expect(log).toHaveBeenCalledWith("[pending-saves] Flush failed: bad", expect.any(Error));
    offs.forEach((off) => off());
    log.mockRestore();
  });

  it("answers the work a flush left unsaved", async () => {
    let dirty = true;
    const offs = [
      registerPendingSave("kept", () => {}, () => dirty),
      registerPendingSave("clean", () => {}, () => false),
    ];
    expect(await flushPendingSaves()).toEqual(["kept"]);
    dirty = false;
    expect(await flushPendingSaves()).toEqual([]);
    offs.forEach((off) => off());
  });

  it("stops waiting after the timeout", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const off = registerPendingSave("slow", () => new Promise(() => {}));
    const done = flushPendingSaves(2000);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await done).toEqual(["slow"]);
    expect(warn).toHaveBeenCalledWith("[pending-saves] Flush-all timed out after 2000ms; proceeding without it");
    off();
    warn.mockRestore();
    vi.useRealTimers();
  });
});
