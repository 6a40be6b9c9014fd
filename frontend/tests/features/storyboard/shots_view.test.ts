// @vitest-environment happy-dom
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../src/bindings/types";
import { ToastService } from "../../../src/features/shell/toast_service";
import { StoryboardSurface } from "../../../src/features/storyboard/storyboard_surface";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { editorJson, para, shot } from "./fixtures";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeIpc;
let host: HTMLElement;
let root: Root;
let stored: StoryboardShot[];
let toasts: string[];
const tenParagraphs = editorJson(...Array.from({ length: 10 }, (_, i) => para(`p${i + 1}`, `Text ${i + 1}`)));

async function mount() {
  await act(async () => {
    root.render(
      createElement(
        MemoryRouter,
        { initialEntries: ["/project/p1/storyboard/timeline"] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id/*", element: createElement(StoryboardSurface, { projectId: "p1" }) })),
      ),
    );
    await settle();
  });
  await act(settle);
}

const text = () => host.textContent ?? "";
const buttons = (label: string) => [...host.querySelectorAll("button")].filter((b) => b.textContent?.includes(label) || b.getAttribute("aria-label") === label);
async function click(element: Element | undefined) {
  await act(async () => {
    element?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await settle();
  });
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = [];
  vi.spyOn(ToastService, "show").mockImplementation((message: string) => {
    toasts.push(message);
    return "t";
  });
  stored = [];
  fake = installFakeIpc()
    .answer("list_project_files", () => [{ path: "book/one.md", name: "one.md", size: 1, is_text: true }])
    .answer("list_storyboard_shots", () => stored)
    .answer("list_storyboard_shot_items", () => [])
    .answer("list_asset_categories", () => [])
    .answer("list_assets", () => [])
    .answer("backfill_shot_generation_thumbnails", () => 0)
    .answer("get_project_file_path", () => "/data/shots")
    .answer("get_file_content_with_json", () => ({ node_id: "n", content: "", json_content: tenParagraphs, version: 1, has_json: true }));
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.unstubAllGlobals();
});

describe("the Shots view", () => {
  it("invites the first chapter when nothing is laid out", async () => {
    await mount();
    for (const line of ["Shots", "No chapters yet", "Add a chapter from your manuscript to begin laying out shots.", "Add chapter"]) expect(text()).toContain(line);
  });

  it("adds a chapter from the project's text documents and remembers it", async () => {
    await mount();
    await click(buttons("Add chapter")[0]);
    expect(text()).toContain("Pick a file from your project");
    await click(buttons("one.md")[0]);
    expect(localStorage.getItem("storyboard.timeline.sections.p1")).toBe('["one.md"]');
    expect(text()).toContain("Every image in your book, anchored to the passage it illustrates.");
    expect(text()).toContain("0 of 10 covered");
  });

  it("shows coverage and pair badges: two start shots and one end shot on one range leave the end shot bare", async () => {
    stored = [
      shot("s1", "p2", "p3", { filePath: "book/one.md", sortOrder: 0 }),
      shot("s2", "p2", "p3", { filePath: "book/one.md", sortOrder: 1 }),
      shot("e1", "p2", "p3", { filePath: "book/one.md", sortOrder: 2, anchorPosition: "end" }),
      shot("x", "p7", "p7", { filePath: "book/one.md", sortOrder: 3, title: "The gate" }),
      shot("gone", "lost", "p7", { filePath: "book/one.md", sortOrder: 4, status: "detached" }),
    ];
    await mount();
    const badges = [...host.querySelectorAll(".sb-card:not(.sb-card--new)")].map((card) => [...card.querySelectorAll(".sb-chip")].map((chip) => chip.textContent).join(" "));
    expect(badges).toEqual(["¶ 2–3 Start", "¶ 2–3 Start", "¶ 2–3", "¶ 7"]);
    expect(text()).toContain("¶ 2–7 of 10 covered");
    expect(text()).toContain("Shot ¶ 2–3");
    expect(text()).toContain("The gate");
    expect(buttons("Anchor a shot to ¶ 4–6")).toHaveLength(1);
  });

  it("holds back the New shot card while the budget does not cover the chapter", async () => {
    stored = Array.from({ length: 30 }, (_, i) => shot(`s${i}`, "p1", "p1", { filePath: "book/one.md", sortOrder: i }));
    await mount();
    expect(host.querySelectorAll(".sb-card")).toHaveLength(20);
    expect(buttons("New shot")).toHaveLength(0);
  });

  it("creates a shot through the anchor picker and says so when creation fails", async () => {
    stored = [shot("s1", "p2", "p3", { filePath: "book/one.md" })];
    fake.answer("create_storyboard_shot", () => {
      throw "Invalid input: range overlaps";
    });
    await mount();
    await click(buttons("New shot")[0]);
    expect(text()).toContain("Anchor shot to paragraphs");
    const rows = [...host.querySelectorAll(".sb-picker-row")];
    await act(async () => {
      rows[5]?.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0 }));
      window.dispatchEvent(new PointerEvent("pointerup"));
      await settle();
    });
    expect(text()).toContain("¶ 6 · 1 paragraph");
    await click(buttons("Create shot")[0]);
    expect(fake.calls.find((c) => c.name === "create_storyboard_shot")?.args).toEqual({
      input: { projectId: "p1", filePath: "book/one.md", framing: "none", startParagraphId: "p6", endParagraphId: "p6", anchorPosition: "start" },
    });
    expect(toasts).toEqual(["Couldn't create shot. range overlaps"]);
  });
});
