import { describe, expect, it } from "vitest";
import {
  effectiveMode,
  modeAfterOpeningFile,
  modeToStore,
  type ObservedMode,
  projectIdFromPath,
  projectOpenPath,
  rememberedMode,
} from "../../../src/features/frame/editor_mode";
import type { EditorMode } from "../../../src/features/frame/sidebar_prefs";

describe("projectIdFromPath", () => {
  it.each<[string, string | null]>([
    ["/", null],
    ["/settings", null],
    ["/project", null],
    ["/project/", null],
    ["/project/p1", "p1"],
    ["/project/p1/file/n2", "p1"],
    ["/project/p1/settings", "p1"],
    ["/projects/p1", null],
  ])("%s gives %s", (path, id) => {
    expect(projectIdFromPath(path)).toBe(id);
  });
});

describe("effectiveMode", () => {
  it.each<[string, EditorMode, EditorMode]>([
    ["/project/p1", "audio", "audio"],
    ["/project/p1/storyboard", "text", "storyboard"],
    ["/project/p1/storyboard/shots", "audio", "storyboard"],
    ["/project/p1/storyboards", "text", "text"],
    ["/project/p1/file/storyboard", "text", "text"],
  ])("%s with remembered %s is %s", (path, remembered, mode) => {
    expect(effectiveMode(path, projectIdFromPath(path), remembered)).toBe(mode);
  });
});

describe("opening a project", () => {
  it.each<[string | null, EditorMode, string]>([
    [null, "text", "/project/p1"],
    ["text", "text", "/project/p1"],
    ["audio", "audio", "/project/p1"],
    ["storyboard", "text", "/project/p1/storyboard"],
  ])("stored %s: remembered %s, opens at %s", (stored, remembered, path) => {
    expect(rememberedMode(stored)).toBe(remembered);
    expect(projectOpenPath("p1", stored)).toBe(path);
  });
});

describe("modeAfterOpeningFile", () => {
  it.each<[EditorMode, string, EditorMode]>([
    ["audio", "scene.fountain", "text"],
    ["audio", "chapter.md", "audio"],
    ["text", "notes.txt", "text"],
    ["audio", "image.md.png", "text"],
  ])("%s then %s gives %s", (mode, file, next) => {
    expect(modeAfterOpeningFile(mode, file)).toBe(next);
  });
});

describe("modeToStore", () => {
  it.each<[string, ObservedMode | null, string, EditorMode, EditorMode | null]>([
    ["first look in text mode", null, "p1", "text", null],
    ["first look in storyboard mode", null, "p1", "storyboard", "storyboard"],
    ["first look at another project", { projectId: "p0", mode: "audio" }, "p1", "audio", null],
    ["a switch to audio", { projectId: "p1", mode: "text" }, "p1", "audio", "audio"],
    ["leaving the storyboard", { projectId: "p1", mode: "storyboard" }, "p1", "text", "text"],
    ["no change", { projectId: "p1", mode: "audio" }, "p1", "audio", null],
  ])("%s", (_case, previous, projectId, mode, stored) => {
    expect(modeToStore(previous, projectId, mode)).toBe(stored);
  });
});
