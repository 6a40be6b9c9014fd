import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { KnowledgeBaseService } from "../../../src/features/engines/knowledge_base_service";
import { LocalLlmService } from "../../../src/features/engines/local_llm_service";
import { LocalTtsService } from "../../../src/features/engines/local_tts_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, recordRejection, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { recordToasts } from "../../support/toasts";

let fake: FakeIpc;
let storage: MemoryStorage;

beforeEach(() => {
  fake = installFakeIpc();
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("LocalTtsService", () => {
  it.each<[unknown, string, boolean]>([
    [{ status: "idle" }, "ready", false],
    [{ status: "generating" }, "ready", true],
    [{ status: "error", message: "model file missing" }, "error", false],
  ])("codec:status %j gives voice cloning %s", async (payload, tag, generating) => {
    fake.answer("zarozav_status", () => ({ status: "idle" })).answer("codec_check_models", () => false);
    const service = new LocalTtsService();
    await service.init();
    fake.send("codec:status", payload);
    const snapshot = service.getSnapshot();
    expect(snapshot.voiceClone.status).toBe(tag);
    expect(snapshot.vcGenerating).toBe(generating);
    if (tag === "error") expect(snapshot.error).toBe("The model could not be found. Please re-download it.");
  });

  it("counts the engines that are ready", async () => {
    fake.answer("zarozav_status", () => ({ status: "ready" })).answer("codec_check_models", () => true);
    const service = new LocalTtsService();
    await service.init();
    expect(service.getSnapshot()).toMatchObject({ isReady: true, readyCount: 2 });
  });

  it("stops listening on destroy", async () => {
    fake.answer("zarozav_status", () => ({ status: "idle" })).answer("codec_check_models", () => false);
    const service = new LocalTtsService();
    await service.init();
    expect(fake.listenerCount("zarozav:status")).toBe(1);
    service.destroy();
    expect(fake.listenerCount("zarozav:status")).toBe(0);
  });
});

describe("LocalLlmService.suggest", () => {
  it("returns null without asking anything while the model downloads", async () => {
    fake.answer("logit_status", () => ({ status: "downloading", pct: 10 }));
    const service = new LocalLlmService();
    await service.init();
    expect(await service.suggest("Once upon", "p1", null)).toBeNull();
    expect(fake.callsOf("logit_suggest")).toBe(0);
  });

  it("asks the send check and the model when it is usable", async () => {
    fake.answer("logit_status", () => ({ status: "downloaded" })).answer("logit_suggest", () => " a time");
    const service = new LocalLlmService();
    const check = vi.fn(async () => true);
    service.setSendCheck(check);
    await service.init();
    expect(await service.suggest("Once upon", "p1", null)).toBe(" a time");
    expect(check).toHaveBeenCalledWith("llm");
    expect(fake.calls.at(-1)).toEqual({ name: "logit_suggest", args: { context: "Once upon", projectId: "p1", writingStyle: null } });
  });
});

// A failed download leaves the engine's error sentence, chosen by the failure's kind and
// record: here texts whose words alone would give another sentence.
describe("a failed model download", () => {
  const DISK_FULL = "The disk is full. Free up some space on it, then try again.";
  const diskFull = { cause: "disk_full" };

  it("of the language model: a full disk told by the record of its internal error", async () => {
    fake.answer("logit_status", () => ({ status: "idle" })).answer("logit_download", () => {
      throw rejectionWithKind("Internal error: Write error: os error 28", "internal", diskFull);
    });
    const service = new LocalLlmService();
    await service.init();
    await service.download();
    expect(service.getSnapshot().llmStatus).toEqual({ status: "error", message: DISK_FULL });
  });

  it.each<["zarozav" | "voiceClone", string]>([
    ["zarozav", "zarozav_download"],
    ["voiceClone", "codec_download_models"],
  ])("of the %s voices: a full disk told by the record", async (engine, command) => {
    fake
      .answer("zarozav_status", () => ({ status: "idle" }))
      .answer("codec_check_models", () => false)
      .answer(command, () => {
        throw recordRejection("Write error: os error 28", diskFull);
      });
    const service = new LocalTtsService();
    await service.init();
    await (engine === "zarozav" ? service.downloadZarozav() : service.downloadVoiceClone());
    expect(service.getSnapshot()[engine]).toEqual({ status: "error", message: DISK_FULL });
  });
});

describe("KnowledgeBaseService", () => {
  it("indexes once when asked twice while the first run is in flight", async () => {
    let finish: (chunks: number) => void = () => {};
    fake
      .answer("index_project", () => new Promise<number>((resolve) => (finish = resolve)))
      .answer("knowledge_stats", () => ({ chunks: 7 }))
      .answer("rebuild_autocomplete_for_project", () => null);
    const service = new KnowledgeBaseService();
    const first = service.indexProject("p1");
    expect(await service.indexProject("p1")).toBe(0);
    expect(service.isBusy()).toBe(true);
    finish(7);
    expect(await first).toBe(7);
    expect(fake.callsOf("index_project")).toBe(1);
    expect(service.getSnapshot()).toMatchObject({ isBusy: false, isIndexing: false, stats: { chunks: 7 } });
  });

  it("stores the user sentence when indexing fails", async () => {
    fake.answer("index_project", () => {
      throw "Database error: locked";
    });
    const service = new KnowledgeBaseService();
    expect(await service.indexProject("p1")).toBe(0);
    expect(service.getSnapshot().error).toBe("Something went wrong saving your data. Please try again.");
  });

  it.each<[string, string, string | null, number]>([
    ["a PDF", "notes.pdf", null, 0],
    ["Markdown with chat sources off", "chapter.md", "false", 0],
    ["Markdown", "chapter.md", null, 1],
    ["a screenplay with sources on", "scene.fountain", "true", 1],
  ])("indexNow for %s", async (_case, file, sources, calls) => {
    fake.answer("index_file", () => 0).answer("rebuild_autocomplete_for_project", () => null);
    if (sources !== null) storage.setItem("chatSourcesEnabled_p1", sources);
    const service = new KnowledgeBaseService();
    service.setContext("p1", file);
    service.indexNow();
    await settle();
    expect(fake.callsOf("index_file")).toBe(calls);
  });

  it("waitForIdle resolves when the last operation ends", async () => {
    let finish: (chunks: number) => void = () => {};
    fake
      .answer("index_file", () => new Promise<number>((resolve) => (finish = resolve)))
      .answer("rebuild_autocomplete_for_project", () => null);
    const service = new KnowledgeBaseService();
    const indexing = service.indexFile("p1", "a.md");
    let idle = false;
    const waiting = service.waitForIdle().then(() => (idle = true));
    await settle();
    expect(idle).toBe(false);
    finish(0);
    await indexing;
    await waiting;
    expect(idle).toBe(true);
  });

  it("a progress event with file done ends indexing", async () => {
    const service = new KnowledgeBaseService();
    await service.init();
    fake.send("indexing:progress", { file: "a.md", current: 1, total: 3 });
    expect(service.getSnapshot().indexingProgress).toEqual({ file: "a.md", current: 1, total: 3 });
    fake.send("indexing:progress", { file: "done" });
    expect(service.getSnapshot().indexingProgress).toBeNull();
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ["every file indexed", { current: 3, total: 3, file: "done" }, []],
    [
      "files skipped",
      { current: 3, total: 3, file: "done", skipped: 2, first_skipped: "b.md: stream did not contain valid UTF-8" },
      ["Skipped 2 of 3 files that could not be indexed. First: b.md: stream did not contain valid UTF-8"],
    ],
  ])("the end of a run with %s", async (_case, payload, shown) => {
    const toasts = recordToasts();
    const service = new KnowledgeBaseService();
    await service.init();
    fake.send("indexing:progress", payload);
    expect(toasts).toEqual(shown);
    expect(service.getSnapshot().isIndexing).toBe(false);
  });
});

describe("a first status read that fails", () => {
  it("leaves the language model idle", async () => {
    fake.answer("logit_status", () => {
      throw "I/O error: model folder unreadable";
    });
    const service = new LocalLlmService();
    await service.init();
    expect(service.getSnapshot().llmStatus).toEqual({ status: "idle" });
  });
});
