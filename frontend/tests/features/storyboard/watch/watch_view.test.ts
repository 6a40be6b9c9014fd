// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ParagraphAudio, StoryboardShot } from "../../../../src/bindings/types";
import { MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { buttonLabelled, click as clickOn } from "../../../support/user_actions";
import { clipGeneration, para, paragraphAudio, shot } from "../fixtures";
import { installSurfaceIpc, surfaceAt, textFile } from "../surface_harness";

let fake: FakeIpc;
let stored: StoryboardShot[];
let narration: ParagraphAudio[];
let storage: MemoryStorage;
let playing: Array<() => void>;

const rendered = (paragraphId: string, durationSecs: number) => paragraphAudio(paragraphId, { durationSecs });

async function mount() {
  await view.render(surfaceAt("/project/p1/storyboard/grid"));
  await act(settle);
  await act(settle);
}

const text = () => document.body.textContent ?? "";
const button = (label: string) => buttonLabelled(label, document.body);
async function click(element: Element | undefined) {
  expect(element).toBeDefined();
  await clickOn(element);
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  stored = [];
  narration = [];
  playing = [];
  fake = installSurfaceIpc({ files: [textFile("one.md")], shots: () => stored, paragraphs: [para("p1", "The lamp."), para("p2", "The door."), para("p3", "The stair.")] })
    .answer("list_paragraph_audio", () => narration)
    .answer("list_shot_video_generations", () => [])
    .answer("comfy_get_settings", () => ({ enabled: false, baseUrl: "" }))
    .answer("play_audio_native", () => new Promise<null>((resolve) => playing.push(() => resolve(null))))
    .answer("stop_audio_native", () => {
      for (const end of playing.splice(0)) end();
      return null;
    });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const view = renderHarness();

describe("the Watch view", () => {
  it("invites the first shot when nothing has a chosen image", async () => {
    stored = [shot("s1", "p1", "p1")];
    await mount();
    for (const line of ["Watch your book", "Narration plays while each shot's image appears in sync with its anchored paragraphs.", "Anchor your first shot →"]) expect(text()).toContain(line);
  });

  it("shows the cards, the summary and no mode switch without clips", async () => {
    stored = [shot("s1", "p1", "p2", { chosenGenerationId: "g1", sortOrder: 1 }), shot("s2", "p3", "p3", { chosenGenerationId: "g2", sortOrder: 2 })];
    narration = [rendered("p1", 20), rendered("p2", 25), rendered("p3", 30)];
    await mount();
    for (const line of ["Watch", "Play the narration and watch your shots in sync.", "The lamp. The door.", "The stair.", "¶ 1–2", "2 shots · ~1 min narration", "0:00 / 1:15", "Select a shot to preview, or press play to start the narration."]) expect(text()).toContain(line);
    expect(button("Stills")).toBeUndefined();
    expect([...document.body.querySelectorAll(".watch-segment")].map((s) => s.getAttribute("title"))).toEqual(["Play from shot 1 · ¶ 1–2", "Play from shot 2 · ¶ 3"]);
  });

  it("counts both shots of a pair in the summary", async () => {
    stored = [
      shot("s", "p1", "p2", { chosenGenerationId: "gs", sortOrder: 1 }),
      shot("e", "p1", "p2", { chosenGenerationId: "ge", anchorPosition: "end", sortOrder: 2 }),
      shot("s3", "p3", "p3", { chosenGenerationId: "g3", sortOrder: 3 }),
    ];
    narration = [rendered("p1", 20), rendered("p2", 25), rendered("p3", 30)];
    await mount();
    expect(text()).toContain("3 shots · ~1 min narration");
  });

  it("says there is no narration yet and keeps play disabled without tracks", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1" })];
    await mount();
    expect(text()).toContain("No narration yet");
    expect(button("Play")?.hasAttribute("disabled")).toBe(true);
  });

  it("plays the queue from a card and reports the playing shot", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1", sortOrder: 1 }), shot("s2", "p3", "p3", { chosenGenerationId: "g2", sortOrder: 2 })];
    narration = [rendered("p1", 2), rendered("p3", 3)];
    await mount();
    await click([...document.body.querySelectorAll("button")].filter((b) => b.textContent === "Play from here")[1]);
    await act(settle);
    expect(fake.calls.filter((c) => c.name === "play_audio_native").map((c) => c.args.filePath)).toEqual(["/audio/p3.wav"]);
    expect(text()).toContain("Shot 2 of 2 · ¶ 3");
    expect(text()).toContain("Now playing");
    expect(button("Pause")).toBeDefined();
  });

  it("counts the playing shot among all shots, a pair as two, in the status and the segments", async () => {
    stored = [
      shot("s1", "p1", "p1", { chosenGenerationId: "g1", sortOrder: 1 }),
      shot("e1", "p1", "p1", { chosenGenerationId: "g2", anchorPosition: "end", sortOrder: 2 }),
      shot("s2", "p2", "p2", { chosenGenerationId: "g3", sortOrder: 3 }),
      shot("e2", "p2", "p2", { chosenGenerationId: "g4", anchorPosition: "end", sortOrder: 4 }),
      shot("s3", "p3", "p3", { chosenGenerationId: "g5", sortOrder: 5 }),
    ];
    narration = [rendered("p1", 2), rendered("p2", 2), rendered("p3", 2)];
    await mount();
    expect(text()).toContain("5 shots · ~<1 min narration");
    expect([...document.body.querySelectorAll(".watch-segment")].map((s) => s.getAttribute("title"))).toEqual(["Play from shot 1 · ¶ 1", "Play from shot 3 · ¶ 2", "Play from shot 5 · ¶ 3"]);
    const playFromHere = () => [...document.body.querySelectorAll("button")].filter((b) => b.textContent === "Play from here");
    await click(playFromHere()[2]);
    await act(settle);
    expect(text()).toContain("Shot 3 of 5 · ¶ 2");
    await click(playFromHere()[4]);
    await act(settle);
    expect(text()).toContain("Shot 5 of 5 · ¶ 3");
  });

  it("turns a 20 s pair split at 8 s to the end image 3 s into the crossing track", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    try {
      stored = [
        shot("s", "p1", "p3", { chosenGenerationId: "gs", pairSplitSecs: 8, sortOrder: 1 }),
        shot("e", "p1", "p3", { chosenGenerationId: "ge", anchorPosition: "end", sortOrder: 2 }),
      ];
      narration = [rendered("p1", 5), rendered("p2", 5), rendered("p3", 10)];
      await mount();
      // The top layer: during the cross-fade the previous image still lies beneath it.
      const stage = () => [...document.body.querySelectorAll(".watch-stage-image")].pop()?.getAttribute("src") ?? "";
      await click(button("Play"));
      expect(stage()).toContain("gs.png");
      await act(async () => {
        playing.shift()?.();
        await settle();
      });
      expect(fake.calls.filter((c) => c.name === "play_audio_native").map((c) => c.args.filePath)).toEqual(["/audio/p1.wav", "/audio/p2.wav"]);
      await act(async () => {
        vi.advanceTimersByTime(2900);
        await settle();
      });
      expect(stage()).toContain("gs.png");
      expect(text()).toContain("Shot 1 of 2 · ¶ 1–3");
      await act(async () => {
        vi.advanceTimersByTime(200);
        await settle();
      });
      expect(stage()).toContain("ge.png");
      expect(text()).toContain("Shot 2 of 2 · ¶ 1–3");
    } finally {
      vi.useRealTimers();
    }
  });

  it("offers the mode switch once a clip exists and keeps the choice", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1", chosenVideoGenerationId: "v1" })];
    fake.answer("list_shot_video_generations", () => [clipGeneration("v1", { durationSecs: 2 })]);
    await mount();
    expect(button("Video")?.getAttribute("aria-pressed")).toBe("true");
    expect(button("Clip audio")?.getAttribute("title")).toBe("Clip audio on (quiet under the narration)");
    await click(button("Stills"));
    expect(storage.getItem("storyboard:watch:mode")).toBe("stills");
    expect(button("Clip audio")).toBeUndefined();
  });

  // A card with a chosen clip whose file the webview cannot fetch, selected while stopped.
  async function selectCardWhoseClipIsReadAsADataUrl(): Promise<void> {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1", chosenVideoGenerationId: "v1" })];
    fake
      .answer("list_shot_video_generations", () => [clipGeneration("v1", { durationSecs: 2 })])
      .answer("read_shot_video_generation", () => "data:video/mp4;base64,AAAA");
    vi.stubGlobal("fetch", () => Promise.reject(new Error("no asset scheme here")));
    await mount();
    await click(document.body.querySelector(".watch-card") ?? undefined);
    await act(settle);
  }

  it("shows a selected card's clip while stopped, read as a data URL when the file cannot be fetched", async () => {
    await selectCardWhoseClipIsReadAsADataUrl();
    expect(fake.calls.find((c) => c.name === "read_shot_video_generation")?.args).toEqual({ projectId: "p1", generationId: "v1" });
    expect([...document.body.querySelectorAll("video")].map((v) => v.getAttribute("src"))).toContain("data:video/mp4;base64,AAAA");
  });

  it("shows the still when the selected clip will not play and writes why to the program's log", async () => {
    await selectCardWhoseClipIsReadAsADataUrl();
    // The clip waits in the back element until it can play, then comes to the front.
    const loaded = [...document.body.querySelectorAll("video")].find((video) => video.getAttribute("src") !== null);
    expect(loaded).toBeDefined();
    for (const name of ["canplay", "error"])
      await act(async () => {
        loaded?.dispatchEvent(new Event(name));
        await settle();
      });
    expect(text()).toContain("Clip couldn’t play — The clip could not be played.");
    expect(fake.logged).toEqual([{ level: "error", text: "[GridPreview] the clip would not play; showing the still: The clip could not be played." }]);
  });

  it("exports through the dialog: save dialog, run, progress of this run only, result", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1", sortOrder: 1 }), shot("s2", "p3", "p3", { chosenGenerationId: "g2", sortOrder: 2 })];
    narration = [rendered("p1", 4), rendered("p3", 6)];
    let finish: (value: unknown) => void = () => {};
    fake.answer("plugin:dialog|save", () => "/home/me/story.mp4").answer("export_storyboard_video", () => new Promise((resolve) => (finish = resolve)));
    await mount();
    await click(button("Export video"));
    for (const line of ["Export storyboard video", "2 shots · ~0:10 · 1920×1080 · H.264 .mp4", "Resolution"]) expect(text()).toContain(line);
    await click(button("Export…"));
    await act(settle);
    const call = fake.calls.find((c) => c.name === "export_storyboard_video");
    const input = call?.args.input as { runId: string; outputPath: string; shots: unknown[] };
    expect(input).toMatchObject({ projectId: "p1", outputPath: "/home/me/story.mp4", shots: [{ chosenGenerationId: "g1" }, { chosenGenerationId: "g2" }] });
    expect(fake.calls.find((c) => c.name === "plugin:dialog|save")?.args).toEqual({ title: "Export storyboard video", defaultPath: "storyboard.mp4", filters: [{ name: "MP4 Video", extensions: ["mp4"] }] });
    await act(async () => fake.send("video-export-progress", { stage: "encoding", percent: 42, message: "Encoding shot 1 of 2", runId: input.runId }));
    expect(text()).toContain("Encoding shot 1 of 2 · 42%");
    await act(async () => fake.send("video-export-progress", { stage: "encoding", percent: 90, message: "Other", runId: "someone-else" }));
    expect(text()).toContain("Encoding shot 1 of 2 · 42%");
    expect(button("Exporting…")?.hasAttribute("disabled")).toBe(true);
    await act(async () => {
      finish({ outputPath: "/home/me/story.mp4", durationSecs: 10, shotCount: 2, skippedCount: 1, notes: ["Shot 3 had no image."] });
      await settle();
    });
    for (const line of ["Exported 2 shots · 0:10 (1 skipped — no image)", "/home/me/story.mp4", "1 note", "Shot 3 had no image."]) expect(text()).toContain(line);
    fake.answer("plugin:opener|reveal_item_in_dir", () => null);
    await click(button("Show in folder"));
    expect(fake.calls.find((c) => c.name === "plugin:opener|reveal_item_in_dir")?.args).toEqual({ paths: ["/home/me/story.mp4"] });
    await click(button("Done"));
    expect(text()).not.toContain("Export storyboard video");
  });

  it("shows an export error and returns to idle on Try again", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1" })];
    fake.answer("plugin:dialog|save", () => "/tmp/a.mp4").answer("export_storyboard_video", () => {
      throw "I/O error: disk full";
    });
    await mount();
    await click(button("Export video"));
    await click(button("Export…"));
    await act(settle);
    expect(text()).toContain("A file operation failed. Please try again.");
    await click(button("Try again"));
    expect(button("Export…")).toBeDefined();
  });
});
