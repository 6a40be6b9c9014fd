// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ParagraphSyncEntry } from "../../../src/bindings/types";
import { speakerService } from "../../../src/features/audio/speaker_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";
import { inEditorFrame, storyEditor } from "./editor_frame";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  const storage = new MemoryStorage();
  storage.setItem("lastEditorMode_p1", "audio");
  vi.stubGlobal("localStorage", storage);
  vi.stubGlobal("IntersectionObserver", class { observe(): void {} disconnect(): void {} });
  fake = installFakeIpc()
    .answer("get_platform", () => "linux")
    .answer("list_speakers", () => [])
    .answer("list_all_audio_files", () => [])
    .answer("sync_paragraph_audio", (args) =>
      (args.paragraphs as ParagraphSyncEntry[]).map(({ paragraphId, textHash }, index) => ({ id: paragraphId, projectId: "p1", filePath: "story.md", paragraphId, textHash, status: "pending", sortOrder: index, createdAt: "", updatedAt: "" })),
    );
  speakerService.reset();
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

async function wait(ms: number): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });
}

const cardTexts = () => [...view.host.querySelectorAll<HTMLTextAreaElement>("[data-lane-id] textarea")].map((area) => area.value);
const lastSync = () => (fake.calls.filter((call) => call.name === "sync_paragraph_audio").at(-1)?.args.paragraphs as ParagraphSyncEntry[] | undefined)?.map((entry) => entry.paragraphId);

describe("the audio pane of a markdown document", () => {
  it("shows the paragraphs of a document opened in audio mode and writes an inserted paragraph into it", async () => {
    fake.answer("get_file_content_with_json", () => ({ content: "First paragraph.\n\nSecond one.\n", json_content: null, has_json: false }));
    await view.render(inEditorFrame(storyEditor(), "/project/p1/file/story.md"));
    // The audio editor is a chunk of its own, loaded on first use.
    for (let waited = 0; waited < 5000 && cardTexts().length === 0; waited += 100) await wait(100);
    expect(cardTexts()).toEqual(["First paragraph.", "Second one."]);
    const ids = lastSync();
    expect(ids).toHaveLength(2);

    const insert = [...view.host.querySelectorAll("button")].find((button) => button.textContent === "Insert paragraph");
    act(() => insert?.click());
    const area = view.host.querySelector<HTMLTextAreaElement>(".narration-card--new textarea");
    act(() => enterValue(area!, "In between."));
    act(() => [...view.host.querySelectorAll("button")].find((button) => button.textContent === "Save to text")?.click());
    for (let waited = 0; waited < 5000 && lastSync()?.length !== 3; waited += 50) await wait(50);
    expect(cardTexts()).toEqual(["First paragraph.", "In between.", "Second one."]);
    const after = lastSync();
    expect(after?.[0]).toBe(ids?.[0]);
    expect(after?.[2]).toBe(ids?.[1]);
    expect(after?.[1]).toMatch(/^p_/);
  });
});
