import { describe, expect, it } from "vitest";
import {
  activePanelFor,
  DEFAULT_SIDEBAR_PREFS,
  dragWidth,
  loadSidebarPrefs,
  parseSidebarPrefs,
  type EditorMode,
} from "../../../src/features/frame/sidebar_prefs";
import { MemoryStorage } from "../../support/fake_ipc";

describe("parseSidebarPrefs", () => {
  it.each<[string, string | null, (typeof DEFAULT_SIDEBAR_PREFS)["text"]["rightWidth"], boolean]>([
    ["nothing stored", null, 384, true],
    ["invalid JSON", "{oops", 384, true],
    ["an array", "[1]", 384, true],
    ["a width of another type", '{"storyboard":{"rightWidth":"wide"}}', 384, true],
    ["a stored width and collapse", '{"storyboard":{"rightWidth":640,"rightCollapsed":false}}', 640, false],
  ])("%s", (_case, text, storyboardWidth, storyboardCollapsed) => {
    const prefs = parseSidebarPrefs(text);
    expect(prefs.storyboard.rightWidth).toBe(storyboardWidth);
    expect(prefs.storyboard.rightCollapsed).toBe(storyboardCollapsed);
    expect(prefs.storyboard.rightActiveView).toBe("chat");
    expect(prefs.audio).toEqual(DEFAULT_SIDEBAR_PREFS.audio);
  });
});

describe("loadSidebarPrefs", () => {
  it("moves the older keys into the text mode and writes all three modes", () => {
    const storage = new MemoryStorage();
    storage.setItem("rightSidebarWidth", "512");
    storage.setItem("rightSidebarCollapsed", "true");
    storage.setItem("rightSidebarActiveView", "scratch");
    const prefs = loadSidebarPrefs(storage);
    expect(prefs.text).toEqual({ rightWidth: 512, rightCollapsed: true, rightActiveView: "scratch", leftCollapsed: false });
    expect([...storage.items.keys()]).toEqual(["sidebarPrefs"]);
    expect(Object.keys(JSON.parse(storage.getItem("sidebarPrefs") ?? "{}"))).toEqual(["text", "audio", "storyboard"]);
  });

  it("leaves the older keys alone once the new key exists", () => {
    const storage = new MemoryStorage();
    storage.setItem("sidebarPrefs", '{"text":{"rightWidth":700}}');
    storage.setItem("rightSidebarWidth", "512");
    expect(loadSidebarPrefs(storage).text.rightWidth).toBe(700);
    expect(storage.getItem("rightSidebarWidth")).toBe("512");
  });
});

describe("activePanelFor", () => {
  it.each<[EditorMode, string, string]>([
    ["text", "scratch", "scratch"],
    ["text", "audio", "chat"],
    ["audio", "chat", "audio"],
    ["storyboard", "chat", "chat"],
    ["storyboard", "scratch", "composition"],
  ])("%s with stored %s shows %s", (mode, stored, shown) => {
    expect(activePanelFor(mode, stored)).toBe(shown);
  });
});

describe("dragWidth", () => {
  it.each<[number, number, number]>([
    [1280, 880, 400],
    [1280, 1000, 400],
    [1280, 600, 680],
    [1600, 100, 1000],
  ])("window %d, pointer %d gives %d", (windowWidth, x, width) => {
    expect(dragWidth(windowWidth, x)).toBe(width);
  });
});
