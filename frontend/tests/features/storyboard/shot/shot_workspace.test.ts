// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot, StoryboardShotGeneration } from "../../../../src/bindings/types";
import { notifyComfySettingsChanged } from "../../../../src/features/comfy/comfy_settings_events";
import { anchorPicker } from "../../../../src/features/storyboard/anchor_picker_service";
import { shotTranscriptBridge } from "../../../../src/features/storyboard/generation/rail_bridges";
import { MemoryStorage, rejectionWithKind, settle, type FakeIpc } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { recordToasts } from "../../../support/toasts";
import { click as clickOn, typeInto } from "../../../support/user_actions";
import { para, shot, shotGeneration } from "../fixtures";
import { installSurfaceIpc, surfaceAt, textFile } from "../surface_harness";

let fake: FakeIpc;
let stored: StoryboardShot;
let rows: StoryboardShotGeneration[];
let toasts: string[];
let answersToAsk: boolean[];

const still = (id: string, change: Partial<StoryboardShotGeneration> = {}) => shotGeneration(id, { promptUsed: "a lantern", seedUsed: 42, width: 1024, height: 1024, ...change });

async function mount(shotId = "s1") {
  await view.render(surfaceAt(`/project/p1/storyboard/compose/shot/${shotId}`));
  await act(settle);
}

// Matched untrimmed: a button's label here is its whole text.
// The chips' panels are laid over the page, outside the view's container.
const button = (label: string) => [...document.body.querySelectorAll("button")].find((b) => b.textContent === label || b.getAttribute("aria-label") === label);
async function click(element: Element | undefined) {
  expect(element).toBeDefined();
  await clickOn(element);
  await act(settle);
}
const beatBox = () => view.host.querySelector<HTMLTextAreaElement>('textarea[placeholder^="Elara grips"]');

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  answersToAsk = [];
  stored = shot("s1", "p2", "p2", { filePath: "book/one.md", beatDescription: "She reads the letter", framing: "close" });
  rows = [];
  fake = installSurfaceIpc({ files: [textFile("book/one.md")], shots: () => [stored], paragraphs: [para("p1", "One"), para("p2", "Two")] })
    .answer("get_storyboard_shot", () => stored)
    .answer("list_shot_generations", () => rows)
    .answer("comfy_get_settings", () => ({ enabled: false, baseUrl: "", defaultWorkflowId: null, defaultVideoWorkflowId: null, minFreeBeforeRenderMb: null, configured: false }))
    .answer("plugin:dialog|ask", () => answersToAsk.shift() ?? false)
    .answer("update_storyboard_shot", (args) => (stored = { ...stored, ...(args.input as Partial<StoryboardShot>) }));
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();
const text = view.text;

describe("the shot workspace", () => {
  const GONE = ["Shot not found", "It may have been deleted, or the link is stale."];
  const UNREADABLE = ["Shot could not be read", "Reading it from the project failed. That does not mean it was deleted: try opening it again."];
  it.each([
    ["gone with its project", "Not found: Project database not found for 'p1'", GONE, UNREADABLE],
    ["unreadable", "Database error: disk I/O error", UNREADABLE, GONE],
    // With its kind, the error is told by the kind.
    ["gone, said by its kind", rejectionWithKind("Not found: Project database not found for 'p1'", "not_found"), GONE, UNREADABLE],
    ["not in the project", rejectionWithKind("Database error: shot gone not found", "not_found"), GONE, UNREADABLE],
    ["unreadable, said by its kind", rejectionWithKind("Database error: disk I/O error", "database"), UNREADABLE, GONE],
  ])("says so when the shot is %s", async (_name, failure, shown, notShown) => {
    fake.answer("list_storyboard_shots", () => []).answer("get_storyboard_shot", () => {
      throw failure;
    });
    await mount("gone");
    for (const line of ["Shot workspace", ...shown, "Back to Shots"]) expect(text()).toContain(line);
    for (const line of notShown) expect(text()).not.toContain(line);
  });

  it("composes the prompt live and refuses to send a blank one", async () => {
    stored = { ...stored, beatDescription: "", framing: "none" };
    await mount();
    expect(text()).toContain("No generations yet. Compose the shot below, then send to see results here.");
    const send = () => button("Send");
    expect(send()?.hasAttribute("disabled")).toBe(true);
    expect(send()?.getAttribute("title")).toBe("Compose a prompt before generating");
    await typeInto(beatBox(), "  Rain on the quay ");
    expect(view.host.querySelector(".sb-prompt-text")?.textContent).toBe("Rain on the quay");
    expect(send()?.hasAttribute("disabled")).toBe(false);
    expect(send()?.getAttribute("title")).toBe("Generate a new shot image (⌘/Ctrl+Enter)");
  });

  it("saves, renders on the cloud without a seed, selects the still and sets it as the shot image", async () => {
    fake.answer("generate_shot_image", () => still("g1"));
    await mount();
    await typeInto(beatBox(), "She burns the letter");
    await click(button("Send"));
    const names = fake.calls.map((call) => call.name);
    expect(names.indexOf("update_storyboard_shot")).toBeLessThan(names.indexOf("generate_shot_image"));
    expect(fake.calls.find((call) => call.name === "generate_shot_image")?.args).toEqual({ input: { projectId: "p1", shotId: "s1", prompt: "close shot, She burns the letter" } });
    expect(text()).toContain("Seed 42");
    expect(text()).toContain("All changes saved");
    await click(button("Set as shot image"));
    expect(stored.chosenGenerationId).toBe("g1");
    expect(text()).toContain("Shot image");
    expect(shotTranscriptBridge.getSnapshot()).toMatchObject({ chosenId: "g1", selectedId: "g1" });
  });

  it.each([
    ["the save fails", () => { throw "Not found: shot"; }, () => still("g1"), ["Couldn't save shot before generating. The requested item could not be found."], 0, 0],
    ["the render fails", (args: Record<string, unknown>) => (stored = { ...stored, ...(args.input as Partial<StoryboardShot>) }), () => { throw "Invalid input: no cloud credits"; }, ["Couldn't generate shot. no cloud credits"], 1, 1],
  ])("nothing lands when %s", async (_name, update, generate, expectedToasts, renders, failures) => {
    fake.answer("update_storyboard_shot", update).answer("generate_shot_image", generate);
    await mount();
    await typeInto(beatBox(), "changed");
    await click(button("Send"));
    expect(toasts).toEqual(expectedToasts);
    expect(fake.callsOf("generate_shot_image")).toBe(renders);
    expect(shotTranscriptBridge.getSnapshot()?.failures.length).toBe(failures);
    expect(shotTranscriptBridge.getSnapshot()?.generations).toEqual([]);
  });

  const INTERRUPTED = "the render was interrupted: the application ended before it finished";
  it.each([
    ["alone", [still("g1", { status: "error", imagePath: null, errorMessage: INTERRUPTED })], INTERRUPTED],
    ["beside a still", [still("g1", { status: "error", imagePath: null, errorMessage: INTERRUPTED, createdAt: "2026-01-02T00:00:00Z" }), still("g0")], "Seed 42"],
  ])("an interrupted still %s is on the stage or in the rail", async (_name, stored, staged) => {
    rows = stored;
    await mount();
    expect(view.host.querySelector(".shot-stage")?.textContent).toContain(staged);
    expect(text()).not.toContain("No generations yet.");
    expect(shotTranscriptBridge.getSnapshot()?.generations.find((row) => row.id === "g1")?.errorMessage).toBe(INTERRUPTED);
  });

  it("says why the shot image could not be set", async () => {
    rows = [still("g1")];
    await mount();
    fake.answer("update_storyboard_shot", () => {
      throw "Database error: locked";
    });
    await click(button("Set as shot image"));
    expect(toasts).toEqual(["Couldn't set the shot image. Something went wrong saving your data. Please try again."]);
  });

  it.each([
    ["kept when the question is declined", [false], 0, ["g1", "g0"]],
    ["deleted when confirmed", [true], 1, ["g0"]],
  ])("a still is %s", async (_name, answers, deletes, left) => {
    rows = [still("g1", { createdAt: "2026-01-02T00:00:00Z" }), still("g0")];
    fake.answer("delete_shot_generation", () => null);
    answersToAsk = [...answers];
    await mount();
    await click(button("Delete"));
    expect(fake.calls.find((call) => call.name === "plugin:dialog|ask")?.args).toEqual({ message: "Delete this generation?", title: "Delete generation", kind: "warning" });
    expect(fake.callsOf("delete_shot_generation")).toBe(deletes);
    expect(shotTranscriptBridge.getSnapshot()?.generations.map((row) => row.id)).toEqual(left);
  });

  it("re-anchors through the picker with its own range preselected", async () => {
    fake.answer("update_storyboard_shot_anchor", (args) => (stored = { ...stored, ...(args.input as Partial<StoryboardShot>) }));
    await mount();
    await click(view.host.querySelector('[title="Change the paragraph anchor"]') ?? undefined);
    expect(anchorPicker.getSnapshot()).toMatchObject({ isOpen: true, confirmLabel: "Update anchor", startId: "p2", endId: "p2", position: "start" });
    act(() => anchorPicker.selectRow("p1"));
    await act(async () => {
      anchorPicker.confirm();
      await settle();
    });
    expect(fake.calls.find((call) => call.name === "update_storyboard_shot_anchor")?.args).toEqual({ input: { projectId: "p1", shotId: "s1", startParagraphId: "p1", endParagraphId: "p2", anchorPosition: "start" } });
    await act(settle);
    expect(view.host.querySelector('[title="Change the paragraph anchor"]')?.textContent).toContain("¶ 1–2");
  });

  it("binds a character from the Character chip into the prompt, then offers only the others", async () => {
    const character = (id: string, name: string) => ({
      id,
      projectId: "p1",
      assetType: "character",
      categoryId: null,
      currentVersionId: `${id}-v`,
      versions: [{ id: `${id}-v`, assetId: id, versionNumber: 1, name, description: "", visualReferencePrompt: "", shotPrompt: "", tags: [], changeNote: "", createdAt: "", templateEnabled: false, label: "" }],
      createdAt: "",
      updatedAt: "",
    });
    fake.answer("list_assets", () => [character("elara", "Elara"), character("bram", "Bram")]).answer("list_asset_reference_images_for_versions", () => []);
    await mount();
    const chip = (title: string) => [...view.host.querySelectorAll("button")].find((b) => b.getAttribute("title") === title);
    await click(chip("Bind a character to this shot"));
    expect(document.body.textContent).toContain("Character · 2");
    await click(button("Elara"));
    expect(view.host.querySelector(".sb-prompt-text")?.textContent).toBe("close shot, She reads the letter, Elara");
    expect(button("Remove Elara")).toBeDefined();
    expect(chip("Add another character to this shot")?.getAttribute("aria-expanded")).toBe("true");
    expect(document.body.textContent).toContain("Add another character · 1");
    expect([...document.querySelectorAll(".shot-option")].map((option) => option.textContent)).toEqual(["Bram"]);
  });

  it("renames through the title editor: Enter commits the trimmed name, Escape keeps the old one", async () => {
    await mount();
    const nameInput = () => view.host.querySelector<HTMLInputElement>('input[aria-label="Shot name"]');
    const typeName = async (value: string, key: string) => {
      await click(button("Rename shot"));
      expect(nameInput()?.placeholder).toBe("Name this shot…");
      await typeInto(nameInput(), value);
      await act(async () => {
        nameInput()?.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
      });
    };
    await typeName("  Night watch ", "Enter");
    expect(nameInput()).toBeNull();
    expect(view.host.querySelector(".shot-title-name")?.textContent).toBe("Night watch");
    expect(button("Save shot")).toBeDefined();
    await typeName("Dawn", "Escape");
    expect(view.host.querySelector(".shot-title-name")?.textContent).toBe("Night watch");
  });

  it.each([
    ["offered when ComfyUI renders clips", true, true],
    ["hidden when it cannot", false, false],
  ])("Make video is %s", async (_name, videoCapable, shown) => {
    fake
      .answer("comfy_get_settings", () => ({ enabled: true, baseUrl: "http://127.0.0.1:8188", defaultWorkflowId: null, defaultVideoWorkflowId: null, minFreeBeforeRenderMb: null, configured: true }))
      .answer("comfy_list_installed_models", () => ({ ok: true, error: null, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [], videoCapable }))
      .answer("promptkit_list_assets", () => []);
    await mount();
    await act(async () => {
      notifyComfySettingsChanged();
      await settle();
    });
    await act(settle);
    const make = [...view.host.querySelectorAll("button")].find((b) => b.textContent?.trim() === "Make video");
    expect(make !== undefined).toBe(shown);
    if (!shown) return;
    expect(make?.getAttribute("title")).toBe("Turn this shot's still into a clip");
    await click(make);
    // The button leads to the shot's video workspace.
    expect(text()).toContain("Video workspace");
    expect(text()).not.toContain("This storyboard view is not part of this build yet.");
  });

  it.each([
    ["keeps editing when the question is declined", [false], "Shot workspace"],
    ["returns to the Shots view when discarding", [true], "Every image in your book, anchored to the passage it illustrates."],
  ])("with unsaved edits, leaving %s", async (_name, answers, shown) => {
    answersToAsk = [...answers];
    await mount();
    await typeInto(beatBox(), "She burns the letter");
    await click(button("Back to Shots"));
    expect(fake.calls.find((call) => call.name === "plugin:dialog|ask")?.args).toEqual({ message: "Discard unsaved changes?", title: "Discard changes", kind: "warning", okLabel: "Discard", cancelLabel: "Keep editing" });
    expect(fake.callsOf("update_storyboard_shot")).toBe(0);
    expect(text()).toContain(shown);
  });

  it("keeps the prompt viewer folded for the project once the writer folds it", async () => {
    await mount();
    const toggle = () => view.host.querySelector<HTMLButtonElement>(".sb-prompt-toggle");
    expect(toggle()?.getAttribute("aria-expanded")).toBe("true");
    await click(toggle() ?? undefined);
    expect(JSON.parse(localStorage.getItem("storyboard:shot:collapsed:p1") ?? "null")).toEqual({ prompt: true });
    view.unmount();
    await mount();
    expect(toggle()?.getAttribute("aria-expanded")).toBe("false");
    expect(view.host.querySelector(".sb-prompt-folded")?.textContent).toBe("close shot, She reads the letter");
    await click(toggle() ?? undefined);
    expect(JSON.parse(localStorage.getItem("storyboard:shot:collapsed:p1") ?? "null")).toEqual({ prompt: false });
  });

  it("publishes nothing to the rail once it closes", async () => {
    await mount();
    expect(shotTranscriptBridge.getSnapshot()?.displayName).toBe("Shot ¶ 2");
    view.unmount();
    expect(shotTranscriptBridge.getSnapshot()).toBeNull();
  });
});
