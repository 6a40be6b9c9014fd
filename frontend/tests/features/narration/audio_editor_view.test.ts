// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ParagraphAudio, ParagraphSyncEntry, Speaker } from "../../../src/bindings/types";
import { paragraphTextHash } from "../../../src/features/editor/paragraph_hash";
import { AudioEditorView, type AudioEditorViewProps } from "../../../src/features/narration/audio_editor/audio_editor_view";
import { playAllPlayer, type PlayAllTrack } from "../../../src/features/audio/play_all_player";
import { speakerService } from "../../../src/features/audio/speaker_service";
import { sentenceFor } from "../../../src/features/shell/error_sentences";
import { AppEvents } from "../../../src/ipc/app_events";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";
import { deferred, doc, entry, para, rendered, speaker } from "./fixtures";

// Kept for waiting on the hashing while a test fakes the page's timers.
const realTimeout = globalThis.setTimeout;

let fake: FakeIpc;
let stored: Record<string, ParagraphAudio>;
let speakers: Speaker[];
let player: { tracks: PlayAllTrack[][]; stops: number; playingId: string | null };
let observed: Array<(entries: Array<{ isIntersecting: boolean }>) => void>;
let scrolled: string[];
const inserted: Array<[string, string]> = [];
const splits: Array<[string, string[]]> = [];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  stored = {};
  speakers = [speaker("s1", "Mara"), speaker("s2", "Ode", "#3355aa")];
  inserted.length = 0;
  splits.length = 0;
  scrolled = [];
  observed = [];
  fake = installFakeIpc()
    .answer("get_platform", () => "linux")
    .answer("list_speakers", () => speakers)
    .answer("list_all_audio_files", () => [])
    .answer("read_audio_peaks", () => ({ peaks: [0.1, 0.5], durationSecs: 2 }))
    .answer("sync_paragraph_audio", (args) => (args.paragraphs as ParagraphSyncEntry[]).map(({ paragraphId, textHash }) => stored[paragraphId] ?? entry(paragraphId, { textHash })))
    .answer("update_paragraph_text", () => null)
    .answer("update_pause_after", () => null)
    .answer("delete_paragraph_audio", () => null);
  player = { tracks: [], stops: 0, playingId: null };
  speakerService.reset();
  vi.spyOn(playAllPlayer, "setTracks").mockImplementation((tracks: PlayAllTrack[]) => {
    player.tracks.push(tracks);
  });
  vi.spyOn(playAllPlayer, "stop").mockImplementation(() => {
    player.stops += 1;
  });
  vi.spyOn(playAllPlayer, "getPlayingId").mockImplementation(() => player.playingId);
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(callback: (entries: Array<{ isIntersecting: boolean }>) => void) {
        observed.push(callback);
      }
      observe(): void {}
      disconnect(): void {}
    },
  );
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this.getAttribute("data-lane-id") ?? "");
  };
});

afterEach(() => {
  document.body.innerHTML = "";
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** Lets the commands and the renders they cause finish. */
async function flush(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 6; i += 1) await new Promise((resolve) => realTimeout(resolve, 0));
  });
}

/** Waits for a state reached through hashing, which runs off the page's thread and takes its time. */
async function until(reached: () => boolean): Promise<void> {
  for (let round = 0; round < 200 && !reached(); round += 1) await flush();
}

function props(tiptapJson: string | null, more: Partial<AudioEditorViewProps> = {}): AudioEditorViewProps {
  return {
    projectId: "proj",
    filePath: "book.md",
    tiptapJson,
    onInsertParagraph: (afterId, text) => inserted.push([afterId, text]),
    onSplitParagraph: (id, parts) => splits.push([id, parts]),
    ...more,
  };
}

async function show(tiptapJson: string | null, more: Partial<AudioEditorViewProps> = {}): Promise<void> {
  act(() => view.root.render(createElement(AudioEditorView, props(tiptapJson, more))));
  await until(() => fake.callsOf("sync_paragraph_audio") > 0 || view.host.querySelector(".narration-editor__empty") !== null);
  await flush();
}

const cards = () => [...view.host.querySelectorAll<HTMLElement>("[data-lane-id]")];
const card = (id: string) => {
  const found = view.host.querySelector<HTMLElement>(`[data-lane-id="${id}"]`);
  if (found === null) throw new Error(`no card ${id}`);
  return found;
};
/** A button's visible words, without its decorative icon. */
function labelOf(element: Element): string {
  return [...element.childNodes].map((node) => (node instanceof Element && node.getAttribute("aria-hidden") === "true" ? "" : (node.textContent ?? ""))).join("").trim();
}
const named = (label: string) => (element: HTMLButtonElement) => labelOf(element) === label || element.getAttribute("aria-label") === label || element.title === label;
function button(label: string, within: ParentNode = document.body): HTMLButtonElement {
  const found = [...within.querySelectorAll("button")].find(named(label));
  if (found === undefined) throw new Error(`no button ${label}`);
  return found;
}
const hasButton = (label: string, within: ParentNode) => [...within.querySelectorAll("button")].some(named(label));

async function click(element: HTMLElement): Promise<void> {
  act(() => element.click());
  await flush();
}

async function type(area: HTMLTextAreaElement, text: string): Promise<void> {
  act(() => enterValue(area, text));
}

async function leave(area: HTMLTextAreaElement): Promise<void> {
  act(() => {
    area.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  });
  await flush();
}

const callsTo = (name: string) => fake.calls.filter((call) => call.name === name).map((call) => call.args);
const textArea = (within: HTMLElement) => {
  const found = within.querySelector("textarea");
  if (found === null) throw new Error("no text area");
  return found;
};

describe("AudioEditorView loading", () => {
  it("finds no paragraphs in a document of headings and lists, and makes no sync", async () => {
    await show(doc({ type: "heading", attrs: { id: "h" }, content: [{ type: "text", text: "Title" }] }, { type: "bulletList", content: [{ type: "listItem", content: [para("li", "Item.")] }] }));
    expect(view.host.textContent).toBe("No paragraphs found. Write some text in the Text editor first.");
    expect(callsTo("sync_paragraph_audio")).toEqual([]);
  });

  it("shows the loading line until the first sync, which carries every paragraph's hash in document order", async () => {
    const sync = deferred<ParagraphAudio[]>();
    fake.answer("sync_paragraph_audio", () => sync.promise);
    await show(doc(para("p1", "  First.  "), para("p2", "Second.")));
    expect(view.host.textContent).toContain("Loading audio data...");
    expect(callsTo("sync_paragraph_audio")).toEqual([
      { projectId: "proj", filePath: "book.md", paragraphs: [{ paragraphId: "p1", textHash: await paragraphTextHash("First.") }, { paragraphId: "p2", textHash: await paragraphTextHash("Second.") }] },
    ]);
    sync.resolve([entry("p1"), entry("p2")]);
    await flush();
    expect(cards().map((element) => element.querySelector(".narration-card__title")?.textContent)).toEqual(["Paragraph 1", "Paragraph 2"]);
  });

  it("renders ten cards first and five more each time the end comes near", async () => {
    const many = Array.from({ length: 25 }, (_, index) => para(`p${index + 1}`, `Line ${index + 1}.`));
    await show(doc(...many));
    expect(cards()).toHaveLength(10);
    for (const expected of [15, 20, 25]) {
      act(() => observed.at(-1)?.([{ isIntersecting: true }]));
      await flush();
      expect(cards()).toHaveLength(expected);
    }
    expect(view.host.querySelector(".narration-editor__marker")).toBeNull();
  });
});

describe("AudioEditorView cards", () => {
  it("shows a stale clip with its warning and no regenerate button; deleting it brings back Generate Audio", async () => {
    stored.p1 = rendered("p1", { status: "stale", speakerId: "s2" });
    await show(doc(para("p1", "Changed since.")));
    const p1 = card("p1");
    expect(p1.querySelector(".narration-wave")).not.toBeNull();
    expect(p1.querySelector('[aria-label="Source text changed"]')).not.toBeNull();
    expect(hasButton("Regenerate", p1)).toBe(false);
    expect(p1.querySelector(".narration-card__speaker")?.textContent?.trim()).toBe("Ode");

    await click(button("More", p1));
    await click(button("Delete Audio"));
    expect(document.body.textContent).toContain("Are you sure you want to delete the audio for this paragraph? This action cannot be undone.");
    await click(button("Delete"));
    expect(callsTo("delete_paragraph_audio")).toEqual([{ projectId: "proj", paragraphId: "p1", filePath: "book.md" }]);
    expect(hasButton("Generate Audio", card("p1"))).toBe(true);
    expect(card("p1").querySelector(".narration-wave")).toBeNull();
  });

  it("stores an edited text on leaving the field and clears it when the document text is typed back, without a new sync", async () => {
    await show(doc(para("p1", "Source words.")));
    const syncs = callsTo("sync_paragraph_audio").length;
    const area = textArea(card("p1"));
    await type(area, "Spoken words.");
    await leave(area);
    await type(area, "Source words.");
    await leave(area);
    expect(callsTo("update_paragraph_text")).toEqual([
      { projectId: "proj", filePath: "book.md", paragraphId: "p1", overrideText: "Spoken words." },
      { projectId: "proj", filePath: "book.md", paragraphId: "p1", overrideText: null },
    ]);
    expect(callsTo("sync_paragraph_audio")).toHaveLength(syncs);
  });

  it("leaves a field that was not typed in without saving", async () => {
    stored.p1 = entry("p1", { overrideText: "Kept edit." });
    await show(doc(para("p1", "Source.")));
    const area = textArea(card("p1"));
    expect(area.value).toBe("Kept edit.");
    await leave(area);
    expect(callsTo("update_paragraph_text")).toEqual([]);
  });

  it("resets an edited text to the document's and deletes the clip", async () => {
    stored.p1 = rendered("p1", { overrideText: "Old spoken words." });
    await show(doc(para("p1", "New source words.")));
    await click(button("Reset text to match source & Delete Audio", card("p1")));
    const popup = card("p1").querySelector(".narration-reset");
    expect(popup?.querySelector(".narration-reset__title")?.textContent).toBe("Reset to source text & Delete Audio");
    // Words only in the card's text are struck out, words only in the document are added.
    expect([...(popup?.querySelectorAll(".narration-reset__diff span") ?? [])].map((part) => `${part.className || "same"}:${part.textContent?.trim()}`)).toEqual([
      "narration-diff--removed:Old spoken",
      "narration-diff--added:New source",
      "same:words.",
    ]);
    await click(button("Reset All", card("p1")));
    expect(callsTo("update_paragraph_text")).toEqual([{ projectId: "proj", filePath: "book.md", paragraphId: "p1", overrideText: null }]);
    expect(callsTo("delete_paragraph_audio")).toHaveLength(1);
    expect(textArea(card("p1")).value).toBe("New source words.");
  });

  it("generates with the card's text and the document text's hash, and shows a failure in the card and above the list", async () => {
    const answer = deferred<ParagraphAudio>();
    fake.answer("generate_paragraph_tts", () => answer.promise);
    await show(doc(para("p1", "Document text.")));
    await type(textArea(card("p1")), "Edited text.");
    await click(button("Generate Audio", card("p1")));
    await until(() => fake.callsOf("generate_paragraph_tts") > 0);
    expect(callsTo("generate_paragraph_tts")).toEqual([
      { input: { projectId: "proj", filePath: "book.md", paragraphId: "p1", text: "Edited text.", textHash: await paragraphTextHash("Document text."), speakerId: "s1" } },
    ]);
    expect(card("p1").textContent).toContain("Generating audio...");
    expect(hasButton("Generate Audio", card("p1"))).toBe(false);

    answer.reject("Invalid input: Speaker has no voice");
    await flush();
    const sentence = sentenceFor("Invalid input: Speaker has no voice");
    expect(view.host.querySelector(".ui-alert")?.textContent).toContain(sentence);
    expect(card("p1").querySelector(".narration-card__error")?.textContent).toBe(sentence);
  });

  it("shows a failed entry's fallback sentence beside Generate Audio", async () => {
    stored.p1 = entry("p1", { status: "error" });
    await show(doc(para("p1", "Text.")));
    expect(card("p1").querySelector(".narration-card__error")?.textContent).toBe("Generation failed");
    expect(hasButton("Generate Audio", card("p1"))).toBe(true);
  });

  it("adds the warm-up note once a generation has lasted six seconds", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    stored.p1 = entry("p1", { status: "rendering" });
    act(() => view.root.render(createElement(AudioEditorView, props(doc(para("p1", "Text."))))));
    await act(async () => {
      for (let i = 0; i < 20 && view.host.querySelector("[data-lane-id]") === null; i += 1) await new Promise((resolve) => realTimeout(resolve, 0));
    });
    expect(card("p1").textContent).toContain("Generating audio...");
    act(() => vi.advanceTimersByTime(5999));
    expect(card("p1").textContent).not.toContain("First run warms the voice engine");
    act(() => vi.advanceTimersByTime(1));
    expect(card("p1").textContent).toContain("First run warms the voice engine — this can take ~15s.");
  });

  it("generates with the speaker chosen from the chip's menu", async () => {
    fake.answer("generate_paragraph_tts", () => rendered("p1", { speakerId: "s2" }));
    await show(doc(para("p1", "Text.")));
    await click(button("Mara", card("p1")));
    await click([...document.body.querySelectorAll<HTMLElement>('[role="menuitem"]')].find((item) => item.textContent === "Ode") ?? document.body);
    await click(button("Generate Audio", card("p1")));
    await until(() => card("p1").querySelector(".narration-wave") !== null);
    expect(callsTo("generate_paragraph_tts")[0]).toMatchObject({ input: { speakerId: "s2" } });
    expect(card("p1").querySelector(".narration-wave")).not.toBeNull();
    expect(hasButton("Regenerate", card("p1"))).toBe(true);
  });

  it("offers Create New Voice on every pending card when the project has no speakers", async () => {
    speakers = [];
    const asked = vi.fn();
    const off = AppEvents.on("navigate:create-speaker", asked);
    await show(doc(para("p1", "One."), para("p2", "Two.")));
    expect(cards().map((element) => hasButton("Create New Voice", element))).toEqual([true, true]);
    expect(view.host.querySelector(".narration-chip")).toBeNull();
    await click(button("Create New Voice", card("p2")));
    expect(asked).toHaveBeenCalledTimes(1);
    off();
  });

  it("follows the speaker service: a speaker created elsewhere turns Create New Voice into the speaker chip", async () => {
    speakers = [];
    await show(doc(para("p1", "One.")));
    expect(hasButton("Create New Voice", card("p1"))).toBe(true);
    speakers = [speaker("s7", "Iva")];
    await act(async () => {
      await speakerService.refreshSpeakers();
    });
    await flush();
    expect(hasButton("Create New Voice", card("p1"))).toBe(false);
    expect(card("p1").querySelector(".narration-chip")?.textContent?.trim()).toBe("Iva");
  });

  it("splits a paragraph at the chosen sentence ends", async () => {
    await show(doc(para("p1", 'One. "Two?" Three!')));
    await click(button("Split paragraph", card("p1")));
    expect(hasButton("Confirm split", card("p1"))).toBe(true);
    expect(button("Confirm split", card("p1")).disabled).toBe(true);
    const points = [...card("p1").querySelectorAll<HTMLElement>('button[title="Add split point"]')];
    expect(points).toHaveLength(2);
    await click(points[1] as HTMLElement);
    expect(card("p1").textContent).toContain("Preview (2 paragraphs)");
    await click(button("Confirm split", card("p1")));
    expect(splits).toEqual([["p1", ['One. "Two?"', "Three!"]]]);
    expect(hasButton("Confirm split", card("p1"))).toBe(false);
  });

  it("offers no split for a paragraph whose only sentence ends are dots before letters", async () => {
    await show(doc(para("p1", "Wait...what...no.")));
    expect(hasButton("Split paragraph", card("p1"))).toBe(false);
  });
});

describe("AudioEditorView between cards", () => {
  it.each([
    ["removes a half-second pause on −", 0.5, "Shorter pause", null],
    ["keeps ten seconds on +", 10, "Longer pause", 10],
    ["removes a pause with its button", 3, "Remove pause", null],
  ])("%s", async (_case, pause, label, expected) => {
    stored.p1 = entry("p1", { pauseAfterSecs: pause });
    await show(doc(para("p1", "One."), para("p2", "Two.")));
    expect(view.host.querySelector(".narration-pause__value")?.textContent).toBe(`${pause}s`);
    await click(button(label, view.host));
    expect(callsTo("update_pause_after")).toEqual([{ projectId: "proj", filePath: "book.md", paragraphId: "p1", pauseAfterSecs: expected }]);
    expect(hasButton("Add pause", view.host)).toBe(expected === null);
  });

  it("adds a one-second pause", async () => {
    await show(doc(para("p1", "One."), para("p2", "Two.")));
    await click(button("Add pause", view.host));
    expect(callsTo("update_pause_after")).toEqual([{ projectId: "proj", filePath: "book.md", paragraphId: "p1", pauseAfterSecs: 1 }]);
    expect(view.host.querySelector(".narration-pause__value")?.textContent).toBe("1s");
  });

  it("opens one new-paragraph card per paragraph and saves its trimmed text", async () => {
    await show(doc(para("p1", "One."), para("p2", "Two.")));
    const [afterFirst, afterLast] = [...view.host.querySelectorAll<HTMLButtonElement>("button")].filter((element) => element.textContent === "Insert paragraph");
    await click(afterFirst as HTMLElement);
    await click(afterFirst as HTMLElement);
    await click(afterLast as HTMLElement);
    const fresh = [...view.host.querySelectorAll<HTMLElement>(".narration-card--new")];
    expect(fresh).toHaveLength(2);
    const first = fresh[0] as HTMLElement;
    expect(button("Save to text", first).disabled).toBe(true);
    expect(document.activeElement).toBe(textArea(fresh[1] as HTMLElement));
    await type(textArea(first), "  Between the two.  ");
    await click(button("Save to text", first));
    expect(inserted).toEqual([["p1", "Between the two."]]);
    expect(view.host.querySelectorAll(".narration-card--new")).toHaveLength(1);
    await click(button("Discard", view.host));
    expect(view.host.querySelectorAll(".narration-card--new")).toHaveLength(0);
  });
});

describe("AudioEditorView and the play-all player", () => {
  it("queues the clips that are ready and empties and stops the queue on close", async () => {
    stored.p1 = rendered("p1", { pauseAfterSecs: 1 });
    stored.p2 = entry("p2");
    stored.p3 = rendered("p3", { status: "stale" });
    await show(doc(para("p1", "One."), para("p2", "Two."), para("p3", "Three.")));
    expect(player.tracks.at(-1)).toEqual([
      { id: "p1", audioFilePath: "/audio/p1.wav", pauseAfterSecs: 1 },
      { id: "p3", audioFilePath: "/audio/p3.wav", pauseAfterSecs: null },
    ]);
    view.unmount();
    expect(player.stops).toBe(1);
    expect(player.tracks.at(-1)).toEqual([]);
  });

  it("highlights and scrolls to the paragraph being played, and disables its clip's button", async () => {
    stored.p2 = rendered("p2");
    await show(doc(para("p1", "One."), para("p2", "Two.")));
    player.playingId = "p2";
    act(() => AppEvents.emit("audio:play-all-state", { active: true, paused: false, playingIndex: 0, renderedCount: 1 }));
    await flush();
    expect(scrolled).toEqual(["p2"]);
    expect(card("p2").classList.contains("narration-card--playing")).toBe(true);
    expect(button("Play", card("p2")).disabled).toBe(true);

    act(() => AppEvents.emit("audio:play-all-state", { active: false, paused: false, playingIndex: -1, renderedCount: 1 }));
    await flush();
    expect(card("p2").classList.contains("narration-card--playing")).toBe(false);
  });

  it("tries once more after 100 ms to scroll to a card not rendered yet, and otherwise stays", async () => {
    const many = Array.from({ length: 12 }, (_, index) => para(`p${index + 1}`, `Line ${index + 1}.`));
    await show(doc(...many));
    vi.useFakeTimers();
    player.playingId = "p12";
    act(() => AppEvents.emit("audio:play-all-state", { active: true, paused: false, playingIndex: 11, renderedCount: 12 }));
    expect(scrolled).toEqual([]);
    act(() => {
      vi.advanceTimersByTime(99);
      observed.at(-1)?.([{ isIntersecting: true }]);
    });
    act(() => vi.advanceTimersByTime(1));
    expect(scrolled).toEqual(["p12"]);
    act(() => vi.advanceTimersByTime(1000));
    expect(scrolled).toEqual(["p12"]);
  });
});
