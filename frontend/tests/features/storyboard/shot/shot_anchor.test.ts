import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../../src/bindings/types";
import { positionBlockedReason, rangesForReanchor } from "../../../../src/features/storyboard/shot/shot_anchor";
import { ShotEditorService } from "../../../../src/features/storyboard/shot/shot_editor_service";
import { StoryboardShotsService } from "../../../../src/features/storyboard/shots_service";
import { installFakeIpc, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { shot } from "../fixtures";

const mine = shot("s1", "p2", "p3");
const partner = shot("s2", "p2", "p3", { anchorPosition: "end" });
const elsewhere = shot("s3", "p5", "p5");

describe("the anchor of an open shot", () => {
  it.each([
    ["its partner holds the end", [mine, partner, elsewhere], "end" as const, "Another shot already ends this passage."],
    ["nobody else is on the range", [mine, elsewhere], "end" as const, null],
    ["a start shot on another range", [shot("s0", "p1", "p1", { anchorPosition: "end" }), mine], "end" as const, null],
    ["another start shot holds the start", [partner, shot("s4", "p2", "p3")], "start" as const, "Another shot already starts this passage."],
  ])("a position is blocked when %s", (_name, shots, position, reason) => {
    const self = shots.find((other) => other.id === "s1") ?? partner;
    expect(positionBlockedReason(self, shots, position)).toBe(reason);
  });

  it("re-anchors against every range but its own", () => {
    expect(rangesForReanchor("s1", [mine, partner, elsewhere])).toEqual({
      start: [{ startParagraphId: "p5", endParagraphId: "p5" }],
      end: [{ startParagraphId: "p2", endParagraphId: "p3" }],
    });
  });
});

describe("writing the anchor", () => {
  let fake: FakeIpc;
  let toasts: string[];
  let shots: StoryboardShotsService;
  let editor: ShotEditorService;
  let listed: StoryboardShot[];

  beforeEach(async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    toasts = recordToasts();
    listed = [mine];
    fake = installFakeIpc()
      .answer("list_storyboard_shots", () => listed)
      .answer("update_storyboard_shot_anchor", (args) => ({ ...mine, ...(args.input as Partial<StoryboardShot>) }));
    shots = new StoryboardShotsService();
    shots.setProject("p1");
  });

  async function open(all: StoryboardShot[]) {
    listed = all;
    await shots.listForFile("one.md");
    editor = new ShotEditorService("p1", "s1", { shots });
    await editor.start();
    await settle();
  }

  afterEach(() => {
    editor.dispose();
    shots.setProject(null);
    vi.restoreAllMocks();
  });

  it("moves only the position and the workspace follows the stored shot", async () => {
    await open([mine, elsewhere]);
    await editor.setAnchorPosition("end");
    expect(fake.calls.find((call) => call.name === "update_storyboard_shot_anchor")?.args).toEqual({ input: { projectId: "p1", shotId: "s1", startParagraphId: "p2", endParagraphId: "p3", anchorPosition: "end" } });
    expect(editor.getSnapshot().shot?.anchorPosition).toBe("end");
  });

  it("refuses a position another shot holds, with the reason", async () => {
    await open([mine, partner]);
    await editor.setAnchorPosition("end");
    expect(toasts).toEqual(["Another shot already ends this passage."]);
    expect(fake.callsOf("update_storyboard_shot_anchor")).toBe(0);
  });

  it.each([
    ["a new range", (e: ShotEditorService) => e.reanchor({ filePath: "one.md", startParagraphId: "p4", endParagraphId: "p4", position: "start" }), "Couldn't re-anchor shot. Something went wrong saving your data. Please try again."],
    ["a new position", (e: ShotEditorService) => e.setAnchorPosition("end"), "Couldn't change the anchor position. Something went wrong saving your data. Please try again."],
  ])("says why %s was not written", async (_name, act, toast) => {
    await open([mine]);
    fake.answer("update_storyboard_shot_anchor", () => {
      throw "Database error: locked";
    });
    await act(editor);
    expect(toasts).toEqual([toast]);
    expect(editor.getSnapshot().shot?.startParagraphId).toBe("p2");
  });
});
