import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../../src/bindings/types";
import { addCastMember, defaultCompiledShot } from "../../../../src/features/storyboard/shot/compiled_shot";
import { ShotEditorService } from "../../../../src/features/storyboard/shot/shot_editor_service";
import type { StoryboardShotsService } from "../../../../src/features/storyboard/shots_service";
import { settle, type FakeIpc } from "../../../support/fake_ipc";
import { shot } from "../fixtures";
import { shotsOnP1 } from "./shots_on_p1";

let fake: FakeIpc;
let toasts: string[];
let shots: StoryboardShotsService;
let editor: ShotEditorService;
let stored: StoryboardShot;

async function open(initial: StoryboardShot) {
  stored = initial;
  fake.answer("get_storyboard_shot", () => stored).answer("update_storyboard_shot", (args) => {
    stored = { ...stored, ...(args.input as Partial<StoryboardShot>) };
    return stored;
  });
  editor = new ShotEditorService("p1", initial.id, { shots, newId: () => "f1", now: () => new Date("2026-02-01T00:00:00Z") });
  await editor.start();
  await settle();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  ({ fake, toasts, shots } = shotsOnP1());
});

afterEach(() => {
  editor.dispose();
  shots.setProject(null);
  vi.restoreAllMocks();
});

describe("the shot's edit copy", () => {
  it("is missing when the shot no longer exists", async () => {
    fake.answer("get_storyboard_shot", () => {
      throw "Not found: shot";
    });
    editor = new ShotEditorService("p1", "gone", { shots });
    await editor.start();
    expect(editor.getSnapshot().loadState).toBe("missing");
  });

  it("keeps unsaved edits against an outside change of the same shot, and takes it when clean", async () => {
    await open(shot("s1", "p1", "p1", { title: "Dawn" }));
    editor.edit({ title: "Dusk" });
    editor.hydrate({ ...stored, title: "Outside", promptText: "rain" });
    expect(editor.getSnapshot().edits?.title).toBe("Dusk");
    expect(editor.getSnapshot().dirty).toBe(true);
    editor.edit({ title: "Outside" });
    editor.hydrate({ ...stored, title: "Outside", promptText: "rain" });
    expect(editor.getSnapshot().dirty).toBe(true);
  });

  it("reads stored words outside their lists as none and a placement change never dirties", async () => {
    await open(shot("s1", "p1", "p1", { framing: "dutch", cameraHeight: "eye" }));
    expect(editor.getSnapshot().edits).toMatchObject({ framing: "none", cameraHeight: "eye" });
    editor.edit({ subjectPlacement: "left" });
    expect(editor.getSnapshot().dirty).toBe(false);
  });
});

describe("saving", () => {
  it("clears removed bindings, sends changed ids only and ends clean", async () => {
    fake.answer("clear_storyboard_shot_bindings", () => (stored = { ...stored, subjectAssetVersionId: null, subjectReferenceImageId: null, locationReferenceImageId: null }));
    await open(shot("s1", "p1", "p1", { subjectAssetVersionId: "v1", subjectReferenceImageId: "i1", locationAssetVersionId: "v2", locationReferenceImageId: "i2" }));
    editor.edit({ subjectVersionId: null, subjectReferenceImageId: null, locationReferenceImageId: null, beatDescription: "She runs" });
    expect(await editor.save()).toBe(true);
    const cleared = fake.calls.find((call) => call.name === "clear_storyboard_shot_bindings")?.args;
    expect(cleared).toEqual({ input: { projectId: "p1", shotId: "s1", subject: true, subjectImage: false, location: false, locationImage: true } });
    const update = fake.calls.find((call) => call.name === "update_storyboard_shot")?.args.input as Record<string, unknown>;
    expect(update).toMatchObject({ beatDescription: "She runs" });
    expect(Object.keys(update).filter((key) => key.endsWith("Id") && key !== "projectId" && key !== "shotId" && key !== "styleId")).toEqual([]);
    expect(editor.getSnapshot().dirty).toBe(false);
    expect(fake.callsOf("promptkit_set_shot")).toBe(0);
  });

  it("writes a changed compiled shotPlan first", async () => {
    fake.answer("promptkit_set_shot", () => null);
    await open(shot("s1", "p1", "p1"));
    const shotPlan = addCastMember(defaultCompiledShot());
    editor.setCompiledShot(shotPlan);
    await editor.save();
    expect(fake.calls.map((call) => call.name).filter((name) => name !== "get_storyboard_shot")).toEqual(["promptkit_set_shot", "update_storyboard_shot"]);
    expect(fake.calls.find((call) => call.name === "promptkit_set_shot")?.args).toEqual({ projectId: "p1", shotId: "s1", mode: null, shotJson: JSON.stringify(shotPlan) });
  });

  it.each([
    ["save", "Couldn't save shot. The requested item could not be found."],
    ["before-generate", "Couldn't save shot before generating. The requested item could not be found."],
  ] as const)("says why a %s failed and stays dirty", async (moment, toast) => {
    await open(shot("s1", "p1", "p1"));
    fake.answer("update_storyboard_shot", () => {
      throw "Not found: shot";
    });
    editor.edit({ title: "New" });
    expect(await editor.save(moment)).toBe(false);
    expect(toasts).toEqual([toast]);
    expect(editor.getSnapshot()).toMatchObject({ dirty: true, saving: false });
  });
});

describe("the mode switch", () => {
  it.each([
    ["written and reloaded", () => null, true, []],
    ["put back on failure", () => { throw "Database error: busy"; }, false, ["Couldn't switch this shot's mode. Something went wrong saving your data. Please try again."]],
  ])("is %s", async (_name, answer, mode, expectedToasts) => {
    await open(shot("s1", "p1", "p1"));
    fake.answer("promptkit_set_shot", (args) => {
      const result = answer();
      stored = { ...stored, promptkitMode: args.mode as boolean, promptkitShot: (args.shotJson as string | null) ?? stored.promptkitShot };
      return result;
    });
    const seeded = addCastMember(defaultCompiledShot());
    const switching = editor.setMode(true, seeded);
    expect(editor.getSnapshot().edits?.promptkitMode).toBe(true);
    await switching;
    expect(editor.getSnapshot().edits?.promptkitMode).toBe(mode);
    expect(editor.getSnapshot().edits?.shotPlan.cast.length).toBe(mode ? 1 : 0);
    expect(toasts).toEqual(expectedToasts);
  });
});

describe("failed attempts", () => {
  it("keeps them newest first without the compiled flag, and hands one back once", async () => {
    await open(shot("s1", "p1", "p1"));
    editor.recordFailure({ prompt: "p", promptkit: true, seed: 3 }, "refused");
    expect(editor.getSnapshot().failedGenerations).toEqual([{ id: "f1", params: { prompt: "p", seed: 3 }, errorMessage: "refused", createdAt: "2026-02-01T00:00:00.000Z" }]);
    expect(editor.takeFailure("f1")?.errorMessage).toBe("refused");
    expect(editor.takeFailure("f1")).toBeNull();
  });
});
