import { beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../src/bindings/types";
import { StoryboardShotsService } from "../../../src/features/storyboard/shots_service";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { recordToasts } from "../../support/toasts";
import { clipGeneration, ids, shot, shotFile, shotGeneration } from "./fixtures";

let fake: FakeIpc;
let stored: StoryboardShot[];
let service: StoryboardShotsService;
let toasts: string[];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  stored = [shot("a", "p1", "p2", { sortOrder: 1 }), shot("b", "p4", "p4", { sortOrder: 0 })];
  let next = 0;
  fake = installFakeIpc()
    .answer("list_storyboard_shots", (args) => stored.filter((s) => s.filePath === args.filePath))
    .answer("create_storyboard_shot", (args) => {
      const input = args.input as { filePath: string; startParagraphId: string; endParagraphId: string; anchorPosition?: string };
      const created = shot(`new${++next}`, input.startParagraphId, input.endParagraphId, { filePath: input.filePath, sortOrder: 5, anchorPosition: input.anchorPosition ?? "start" });
      stored.push(created);
      return created;
    })
    .answer("update_storyboard_shot", (args) => {
      const input = args.input as Record<string, unknown> & { shotId: string };
      const index = stored.findIndex((s) => s.id === input.shotId);
      const { projectId: _p, shotId: _s, ...changes } = input;
      const merged = { ...stored[index], ...Object.fromEntries(Object.entries(changes).filter(([, v]) => v !== null)) } as StoryboardShot;
      stored[index] = merged;
      return merged;
    })
    .answer("get_project_file_path", (args) => [`/data/${String(args.projectId)}`, String(args.filePath)].filter((part) => part !== "").join("/"));
  service = new StoryboardShotsService();
  service.setProject("p1");
});

describe("document lists", () => {
  it("shares one request between callers and keeps the list sorted", async () => {
    const [first, second] = await Promise.all([service.listForFile("one.md"), service.listForFile("one.md")]);
    expect(fake.callsOf("list_storyboard_shots")).toBe(1);
    expect(first).toBe(second);
    expect(service.shotsFor("one.md").map((s) => s.id)).toEqual(["b", "a"]);
    expect(service.hasLoaded("one.md")).toBe(true);
    expect(service.hasLoaded("two.md")).toBe(false);
  });

  it("marks the path loading until the answer arrives", async () => {
    const loading = service.listForFile("one.md");
    expect(service.getSnapshot().loadingFilePaths.has("one.md")).toBe(true);
    await loading;
    expect(service.getSnapshot().loadingFilePaths.has("one.md")).toBe(false);
  });

  it("drops an answer that arrives after the project changed", async () => {
    const late = service.listForFile("one.md");
    service.setProject("p2");
    await late;
    expect(service.getSnapshot().shotsByFilePath.size).toBe(0);
    expect(service.getSnapshot().projectId).toBe("p2");
  });

  it("does not emit when a reload brings the same list", async () => {
    await service.listForFile("one.md");
    const before = service.getSnapshot().shotsByFilePath.get("one.md");
    await service.listForFile("one.md");
    expect(service.getSnapshot().shotsByFilePath.get("one.md")).toBe(before);
  });
});

describe("live refresh from agents", () => {
  it("reloads loaded documents of this project on a shots change, and nothing else", async () => {
    await settle();
    await service.listForFile("one.md");
    stored.push(shot("agent", "p6", "p6", { sortOrder: 9 }));
    fake.send("mcp-data-changed", { projectId: "p1", domain: "assets" });
    fake.send("mcp-data-changed", { projectId: "other", domain: "shots" });
    await settle();
    expect(fake.callsOf("list_storyboard_shots")).toBe(1);
    fake.send("mcp-data-changed", { projectId: "p1", domain: "shots" });
    await settle();
    expect(fake.calls.filter((c) => c.name === "list_storyboard_shots").map((c) => c.args.filePath)).toEqual(["one.md", "one.md"]);
    expect(service.shotsFor("one.md").map((s) => s.id)).toContain("agent");
  });

  it("stops listening when the project closes", async () => {
    await settle();
    expect(fake.listenerCount("mcp-data-changed")).toBe(1);
    service.setProject(null);
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
  });

  it("releases a registration that resolves after the project changed", async () => {
    service.setProject("p2");
    service.setProject(null);
    await settle();
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
  });
});

describe("own writes", () => {
  it("puts a created shot into its document's list in order", async () => {
    await service.listForFile("one.md");
    const created = await service.create({ projectId: "p1", filePath: "one.md", startParagraphId: "p6", endParagraphId: "p6" });
    expect(created.status).toBe("ok");
    expect(service.shotsFor("one.md").map((s) => s.id)).toEqual(["b", "a", "new1"]);
  });

  it("carries framing and subject over from the nearest earlier shot", async () => {
    stored = [shot("close", "p2", "p3", { framing: "close-up", subjectAssetVersionId: "v1" })];
    await service.listForFile("one.md");
    const created = await service.createWithCarryOver({ projectId: "p1", filePath: "one.md", startParagraphId: "p5", endParagraphId: "p5", framing: "none" }, ids(8));
    expect(created.status === "ok" && [created.data.framing, created.data.subjectAssetVersionId]).toEqual(["close-up", "v1"]);
    expect(service.findById("new1")?.framing).toBe("close-up");
  });

  it("gives a shot before every other one nothing to inherit", async () => {
    stored = [shot("close", "p2", "p3", { framing: "close-up" })];
    await service.listForFile("one.md");
    await service.createWithCarryOver({ projectId: "p1", filePath: "one.md", startParagraphId: "p1", endParagraphId: "p1", framing: "none" }, ids(8));
    expect(fake.callsOf("update_storyboard_shot")).toBe(0);
  });

  it("returns the created shot when the copy fails", async () => {
    stored = [shot("close", "p2", "p3", { framing: "close-up" })];
    fake.answer("update_storyboard_shot", () => {
      throw "Database error: locked";
    });
    await service.listForFile("one.md");
    const created = await service.createWithCarryOver({ projectId: "p1", filePath: "one.md", startParagraphId: "p5", endParagraphId: "p5", framing: "none" }, ids(8));
    expect(created.status === "ok" && created.data.framing).toBe("none");
  });

  it("removes a deleted shot", async () => {
    fake.answer("delete_storyboard_shot", () => null);
    await service.listForFile("one.md");
    await service.delete("one.md", "a");
    expect(service.shotsFor("one.md").map((s) => s.id)).toEqual(["b"]);
  });

  it.each<[string, string, () => Promise<unknown>, string]>([
    ["the clip", "set_shot_chosen_video_generation", () => service.setChosenVideoGeneration("a", "v1"), "Couldn't set the clip. "],
    ["the split", "set_shot_pair_split", () => service.setPairSplit("a", 3), "Couldn't set the split. "],
  ])("shows a toast and gives null when setting %s fails", async (_case, command, call, prefix) => {
    fake.answer(command, () => {
      throw "Invalid input: no such shot";
    });
    expect(await call()).toBeNull();
    expect(toasts).toEqual([`${prefix}no such shot`]);
  });

  it("reloads the shot after its clip was chosen", async () => {
    fake.answer("set_shot_chosen_video_generation", () => null).answer("get_storyboard_shot", () => shot("a", "p1", "p2", { chosenVideoGenerationId: "v1" }));
    expect((await service.setChosenVideoGeneration("a", "v1"))?.chosenVideoGenerationId).toBe("v1");
    expect(service.findById("a")?.chosenVideoGenerationId).toBe("v1");
  });
});

describe("media", () => {
  it("asks for the project folder once, however many addresses are built at once", async () => {
    const chosen = shot("a", "p1", "p2", { chosenGenerationId: "g1" });
    const [full, thumb] = await Promise.all([service.getChosenGenerationImageSrc(chosen, "full"), service.getChosenGenerationImageSrc(chosen, "thumb")]);
    expect(fake.callsOf("get_project_file_path")).toBe(1);
    expect(fake.calls[0]?.args).toEqual({ projectId: "p1", filePath: "" });
    expect(full).toBe(`asset://localhost/${encodeURIComponent("/data/p1/.studio/storyboard/shots/a/g1.png")}`);
    expect(thumb).toBe(`asset://localhost/${encodeURIComponent("/data/p1/.studio/storyboard/shots/a/g1.thumb.jpg")}`);
  });

  it("addresses a generation's files by the project paths its record carries, asking for the project folder once", async () => {
    const still = shotGeneration("g1", { shotId: "a", imagePath: null, filePath: shotFile("a", "take-2.png"), thumbPath: shotFile("a", "take-2.thumb.jpg"), renderedAt: "t" });
    const clip = clipGeneration("v1", { shotId: "a", videoFilePath: shotFile("a", "v1.mp4"), posterFilePath: shotFile("a", "v1.poster.jpg"), renderedAt: "t" });
    const url = (path: string) => `asset://localhost/${encodeURIComponent(`/data/p1/.studio/storyboard/shots/a/${path}`)}`;
    const answers = await Promise.all([service.getGenerationImageSrc(still), service.getGenerationThumbSrc(still), service.getGenerationImagePath(still), service.getShotVideoSrc(clip), service.getShotVideoPosterSrc(clip), service.getShotVideoPath(clip)]);
    expect(answers).toEqual([`${url("take-2.png")}?v=t`, `${url("take-2.thumb.jpg")}?v=t`, "/data/p1/.studio/storyboard/shots/a/take-2.png", `${url("v1.mp4")}?v=t`, `${url("v1.poster.jpg")}?v=t`, "/data/p1/.studio/storyboard/shots/a/v1.mp4"]);
    expect(fake.callsOf("get_project_file_path")).toBe(1);
    expect(fake.calls[0]?.args).toEqual({ projectId: "p1", filePath: "" });
  });

  it("peeks only once the folder is known and a cached shot chose the generation", async () => {
    stored = [shot("a", "p1", "p2", { chosenGenerationId: "g1" })];
    await service.listForFile("one.md");
    expect(service.peekChosenGenerationImageSrc("g1", "full")).toBeNull();
    await service.projectFolder();
    expect(service.peekChosenGenerationImageSrc("g1", "full")).toContain(encodeURIComponent("/a/g1.png"));
    expect(service.peekChosenGenerationImageSrc("g9", "full")).toBeNull();
  });

  it("gives null when the folder cannot be resolved", async () => {
    fake.answer("get_project_file_path", () => {
      throw "Not found: project";
    });
    expect(await service.getChosenGenerationImageSrc(shot("a", "p1", "p2", { chosenGenerationId: "g1" }), "full")).toBeNull();
  });

  it("backfills thumbnails once per project and moves the epoch when it made some", async () => {
    fake.answer("backfill_shot_generation_thumbnails", () => 3);
    await service.ensureThumbnailBackfill();
    await service.ensureThumbnailBackfill();
    expect(fake.callsOf("backfill_shot_generation_thumbnails")).toBe(1);
    expect(service.thumbnailEpoch).toBe(1);
    service.reset();
    expect(service.thumbnailEpoch).toBe(0);
  });
});

describe("items", () => {
  it("keeps each shot's items sorted through add, update and remove", async () => {
    const item = (id: string, sortOrder: number, pose = "") => ({ id, shotId: "a", assetId: "as", assetVersionId: "v", role: "subject", sortOrder, createdAt: "", placement: "", pose });
    fake
      .answer("list_storyboard_shot_items", () => [item("i2", 2), item("i1", 1)])
      .answer("add_storyboard_shot_item", () => item("i0", 0))
      .answer("update_storyboard_shot_item", () => item("i2", 2, "kneeling"))
      .answer("delete_storyboard_shot_item", () => null);
    await service.listItemsForShot("a");
    await service.addItem({ projectId: "p1", shotId: "a", assetId: "as", assetVersionId: "v" });
    await service.updateItem({ projectId: "p1", itemId: "i2", pose: "kneeling" });
    await service.removeItem("a", "i1");
    expect(service.itemsFor("a").map((i) => [i.id, i.pose])).toEqual([
      ["i0", ""],
      ["i2", "kneeling"],
    ]);
  });
});
