// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ParagraphAudio } from "../../../src/bindings/types";
import { useParagraphAudio, type ParagraphAudioState } from "../../../src/features/narration/use_paragraph_audio";
import { sentenceFor } from "../../../src/features/shell/error_sentences";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { deferred, entry, rendered } from "./fixtures";

let fake: FakeIpc;
let hook: ParagraphAudioState;

function Probe({ projectId, filePath }: { projectId: string | null; filePath: string | null }) {
  hook = useParagraphAudio(projectId, filePath);
  return null;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc();
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

async function mount(projectId: string | null = "proj", filePath: string | null = "book.md"): Promise<void> {
  await act(async () => view.root.render(createElement(Probe, { projectId, filePath })));
}

async function run<T>(operation: () => Promise<T>): Promise<T> {
  let result!: T;
  await act(async () => {
    result = await operation();
  });
  return result;
}

/** A map already holding the given entries, through a sync. */
async function withEntries(...entries: ParagraphAudio[]): Promise<void> {
  fake.answer("sync_paragraph_audio", () => entries);
  await run(() => hook.syncParagraphs(entries.map((e) => ({ paragraphId: e.paragraphId, textHash: e.textHash }))));
}

describe("useParagraphAudio", () => {
  it.each([
    ["no project", null, "book.md"],
    ["no file", "proj", null],
  ])("does nothing with %s", async (_case, projectId, filePath) => {
    await mount(projectId, filePath);
    await run(() => hook.syncParagraphs([{ paragraphId: "p1", textHash: "aa" }]));
    expect(await run(() => hook.generateAudio("p1", "Text.", "aa", "s1"))).toBeNull();
    await run(() => hook.updatePauseAfter("p1", 1));
    await run(() => hook.updateText("p1", "x"));
    await run(() => hook.deleteAudio("p1"));
    expect(fake.calls).toEqual([]);
    expect(hook.generatingIds.size).toBe(0);
  });

  it("replaces the map with what a sync returns, keyed by paragraph, and keeps it when a sync fails", async () => {
    await mount();
    await withEntries(entry("p1"), rendered("p2"));
    expect(fake.calls.at(-1)).toEqual({ name: "sync_paragraph_audio", args: { projectId: "proj", filePath: "book.md", paragraphs: [{ paragraphId: "p1", textHash: "00000000" }, { paragraphId: "p2", textHash: "00000000" }] } });
    expect(Object.keys(hook.paragraphAudio)).toEqual(["p1", "p2"]);

    fake.answer("sync_paragraph_audio", () => {
      throw "database is locked";
    });
    await run(() => hook.syncParagraphs([]));
    expect(hook.error).toBe(sentenceFor("database is locked"));
    expect(Object.keys(hook.paragraphAudio)).toEqual(["p1", "p2"]);
  });

  it("marks a generation as rendering while it runs and takes the new clip, keeping the edited text and pause", async () => {
    await mount();
    await withEntries(entry("p1", { status: "error", errorMessage: "old failure", overrideText: "Spoken text.", pauseAfterSecs: 1.5 }));
    const answer = deferred<ParagraphAudio>();
    fake.answer("generate_paragraph_tts", () => answer.promise);

    let generated!: Promise<ParagraphAudio | null>;
    act(() => {
      generated = hook.generateAudio("p1", "Spoken text.", "abcd1234", "s1");
    });
    expect(hook.generatingIds.has("p1")).toBe(true);
    expect(hook.paragraphAudio.p1?.status).toBe("rendering");
    expect(hook.paragraphAudio.p1).not.toHaveProperty("errorMessage");
    expect(fake.calls.at(-1)).toEqual({
      name: "generate_paragraph_tts",
      args: { input: { projectId: "proj", filePath: "book.md", paragraphId: "p1", text: "Spoken text.", textHash: "abcd1234", speakerId: "s1" } },
    });

    const clip = rendered("p1", { speakerId: "s1" });
    await act(async () => {
      answer.resolve(clip);
      await settle();
    });
    expect(await generated).toEqual(clip);
    expect(hook.generatingIds.has("p1")).toBe(false);
    expect(hook.paragraphAudio.p1).toEqual({ ...clip, overrideText: "Spoken text.", pauseAfterSecs: 1.5 });
  });

  it("lets a new clip's own edited text and pause win over the old ones", async () => {
    await mount();
    await withEntries(entry("p1", { overrideText: "Old.", pauseAfterSecs: 1 }));
    fake.answer("generate_paragraph_tts", () => rendered("p1", { overrideText: "New.", pauseAfterSecs: 3 }));
    await run(() => hook.generateAudio("p1", "New.", "aa", "s1"));
    expect(hook.paragraphAudio.p1).toMatchObject({ overrideText: "New.", pauseAfterSecs: 3 });
  });

  it("marks a failed generation's entry as failed with the sentence; a paragraph without an entry only gets the error", async () => {
    await mount();
    await withEntries(rendered("p1"));
    fake.answer("generate_paragraph_tts", () => {
      throw "Invalid input: Speaker not found";
    });

    expect(await run(() => hook.generateAudio("p1", "One.", "aa", "gone"))).toBeNull();
    const sentence = sentenceFor("Invalid input: Speaker not found");
    expect(hook.error).toBe(sentence);
    expect(hook.paragraphAudio.p1).toMatchObject({ status: "error", errorMessage: sentence });
    expect(hook.generatingIds.size).toBe(0);

    const before = hook.paragraphAudio;
    await run(() => hook.generateAudio("p9", "Nine.", "bb", "gone"));
    expect(hook.paragraphAudio).toEqual(before);
    expect(hook.paragraphAudio).not.toHaveProperty("p9");
  });

  it("tells a cloned voice's missing recording by what the narration lacked", async () => {
    await mount();
    await withEntries(rendered("p1"));
    fake.answer("generate_paragraph_tts", () => {
      throw rejectionWithKind("Reference audio not found: /home/u/voices/gone.wav", "unavailable", { what: "reference_audio" });
    });
    await run(() => hook.generateAudio("p1", "One.", "aa", "s1"));
    const sentence = "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again.";
    expect(hook.error).toBe(sentence);
    expect(hook.paragraphAudio.p1).toMatchObject({ status: "error", errorMessage: sentence });
  });

  it.each([
    ["a pause", (h: ParagraphAudioState) => h.updatePauseAfter("p1", 2.5), "update_pause_after", { projectId: "proj", filePath: "book.md", paragraphId: "p1", pauseAfterSecs: 2.5 }, { pauseAfterSecs: 2.5, overrideText: "Said." }],
    ["no pause", (h: ParagraphAudioState) => h.updatePauseAfter("p1", null), "update_pause_after", { projectId: "proj", filePath: "book.md", paragraphId: "p1", pauseAfterSecs: null }, { overrideText: "Said." }],
    ["an edited text", (h: ParagraphAudioState) => h.updateText("p1", "New words."), "update_paragraph_text", { projectId: "proj", filePath: "book.md", paragraphId: "p1", overrideText: "New words." }, { pauseAfterSecs: 1, overrideText: "New words." }],
    ["no edited text", (h: ParagraphAudioState) => h.updateText("p1", null), "update_paragraph_text", { projectId: "proj", filePath: "book.md", paragraphId: "p1", overrideText: null }, { pauseAfterSecs: 1 }],
  ])("stores %s on the entry once the command succeeds", async (_case, change, command, args, kept) => {
    await mount();
    await withEntries(rendered("p1", { pauseAfterSecs: 1, overrideText: "Said." }));
    fake.answer(command, () => null);
    await run(() => change(hook));
    expect(fake.calls.at(-1)).toEqual({ name: command, args });
    const { pauseAfterSecs, overrideText } = hook.paragraphAudio.p1 ?? {};
    expect({ ...(pauseAfterSecs == null ? {} : { pauseAfterSecs }), ...(overrideText == null ? {} : { overrideText }) }).toEqual(kept);
    expect(hook.paragraphAudio.p1?.status).toBe("rendered");
  });

  it("leaves a deleted clip pending with its edited text and pause", async () => {
    await mount();
    await withEntries(rendered("p1", { status: "stale", errorMessage: "x", overrideText: "Said.", pauseAfterSecs: 2, speakerId: "s1" }));
    fake.answer("delete_paragraph_audio", () => null);
    await run(() => hook.deleteAudio("p1"));
    expect(fake.calls.at(-1)).toEqual({ name: "delete_paragraph_audio", args: { projectId: "proj", paragraphId: "p1", filePath: "book.md" } });
    expect(hook.paragraphAudio.p1).toEqual(entry("p1", { status: "pending", overrideText: "Said.", pauseAfterSecs: 2, speakerId: "s1" }));
  });

  it("keeps the entry when a change fails, and clears the error when the next operation starts", async () => {
    await mount();
    await withEntries(rendered("p1", { pauseAfterSecs: 1 }));
    fake.answer("update_pause_after", () => {
      throw "disk full";
    });
    await run(() => hook.updatePauseAfter("p1", 4));
    expect(hook.error).toBe(sentenceFor("disk full"));
    expect(hook.paragraphAudio.p1?.pauseAfterSecs).toBe(1);

    fake.answer("delete_paragraph_audio", () => null);
    await run(() => hook.deleteAudio("p1"));
    expect(hook.error).toBeNull();
  });
});
