import { describe, expect, it, vi } from "vitest";
import { QuitFlow, type QuitBlocker, type QuitDeps } from "../../../src/features/quit/quit_flow";
import { settle } from "../../support/fake_ipc";

function harness(blocker: QuitBlocker | null, failing: string[] = [], unsaved: string[][] = [], quitAnyway = false) {
  const log: string[] = [];
  let idle: () => void = () => {};
  const step = (name: string) => async () => {
    log.push(name);
    if (failing.includes(name)) throw `${name} broke`;
  };
  const deps: QuitDeps = {
    flushPendingSaves: async () => {
      log.push("flush");
      return unsaved.shift() ?? [];
    },
    confirmQuitUnsaved: async (count) => {
      log.push(`ask ${count}`);
      return quitAnyway;
    },
    blocker: () => blocker,
    waitForIdle: () =>
      new Promise<void>((resolve) => {
        log.push("wait-for-idle");
        idle = resolve;
      }),
    shutdownPrepare: step("shutdown_prepare"),
    shutdownExit: step("shutdown_exit"),
    abortIndexing: step("abort_indexing"),
    destroyWindow: step("destroy"),
    schedule: (run, ms) => {
      log.push(`schedule ${ms}`);
      run();
    },
  };
  return { flow: new QuitFlow(deps), log, becomeIdle: () => idle() };
}

describe("QuitFlow", () => {
  it.each<[string, string[]]>([
    ["nothing blocks", []],
    ["shutdown commands fail", ["shutdown_prepare", "shutdown_exit"]],
  ])("closes at once when %s", async (_case, failing) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { flow, log } = harness(null, failing);
    await flow.onCloseRequested();
    expect(log).toEqual(["flush", "shutdown_prepare", "flush", "schedule 2000", "destroy", "shutdown_exit"]);
    expect(flow.bypass).toBe(true);
    expect(flow.getSnapshot().dialog).toBeNull();
    error.mockRestore();
  });

  it("opens the dialog while a model loads; Wait closes once the knowledge base is idle", async () => {
    const { flow, log, becomeIdle } = harness("model-loading");
    await flow.onCloseRequested();
    expect(flow.getSnapshot()).toEqual({ dialog: "model-loading", pressed: null });
    const waiting = flow.wait();
    expect(flow.getSnapshot().pressed).toBe("wait");
    await settle();
    expect(log).toEqual(["flush", "wait-for-idle"]);
    becomeIdle();
    await waiting;
    expect(log.slice(2)).toEqual(["shutdown_prepare", "flush", "schedule 2000", "destroy", "shutdown_exit"]);
  });

  it("a cancel during the wait stops the close", async () => {
    const { flow, log, becomeIdle } = harness("indexing");
    await flow.onCloseRequested();
    const waiting = flow.wait();
    await settle();
    flow.cancel();
    becomeIdle();
    await waiting;
    expect(log).toEqual(["flush", "wait-for-idle"]);
    expect(flow.bypass).toBe(false);
    expect(flow.getSnapshot().dialog).toBeNull();
  });

  it("Quit now aborts indexing first, even when that fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { flow, log } = harness("indexing", ["abort_indexing"]);
    await flow.onCloseRequested();
    await flow.quitNow();
    expect(log).toEqual(["flush", "abort_indexing", "shutdown_prepare", "flush", "schedule 2000", "destroy", "shutdown_exit"]);
    error.mockRestore();
  });

  // Edits that could not be written stop the quit unless the user accepts losing them.
  it.each<[string, string[][], boolean, string[], boolean]>([
    ["kept open when the first flush leaves edits", [["doc"]], false, ["flush", "ask 1"], false],
    ["closed when the user accepts", [["a", "b"]], true,
      ["flush", "ask 2", "shutdown_prepare", "flush", "schedule 2000", "destroy", "shutdown_exit"], true],
    ["kept open when the last flush leaves edits", [[], ["doc"]], false, ["flush", "shutdown_prepare", "flush", "ask 1"], false],
  ])("unsaved work: %s", async (_case, unsaved, quitAnyway, expected, bypass) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { flow, log } = harness(null, [], unsaved, quitAnyway);
    await flow.onCloseRequested();
    expect(log).toEqual(expected);
    expect(flow.bypass).toBe(bypass);
    warn.mockRestore();
  });

  it("lets the close through untouched once the bypass is set", async () => {
    const { flow, log } = harness(null);
    await flow.onCloseRequested();
    const before = log.length;
    await flow.onCloseRequested();
    expect(log.length).toBe(before);
  });
});
