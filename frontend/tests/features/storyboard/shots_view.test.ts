// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../src/bindings/types";
import { MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { recordToasts } from "../../support/toasts";
import { click } from "../../support/user_actions";
import { para, shot } from "./fixtures";
import { installSurfaceIpc, surfaceAt, textFile } from "./surface_harness";

let fake: FakeIpc;
let stored: StoryboardShot[];
let toasts: string[];
const tenParagraphs = Array.from({ length: 10 }, (_, i) => para(`p${i + 1}`, `Text ${i + 1}`));

async function mount() {
  await view.render(surfaceAt("/project/p1/storyboard/timeline"));
  await act(settle);
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  stored = [];
  fake = installSurfaceIpc({ files: [textFile("book/one.md")], shots: () => stored, paragraphs: tenParagraphs });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const view = renderHarness();
const text = view.text;
const buttons = (label: string) => [...view.host.querySelectorAll("button")].filter((b) => b.textContent?.includes(label) || b.getAttribute("aria-label") === label);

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
    const badges = [...view.host.querySelectorAll(".sb-card:not(.sb-card--new)")].map((card) => [...card.querySelectorAll(".sb-chip")].map((chip) => chip.textContent).join(" "));
    expect(badges).toEqual(["¶ 2–3 Start", "¶ 2–3 Start", "¶ 2–3", "¶ 7"]);
    expect(text()).toContain("¶ 2–7 of 10 covered");
    expect(text()).toContain("Shot ¶ 2–3");
    expect(text()).toContain("The gate");
    expect(buttons("Anchor a shot to ¶ 4–6")).toHaveLength(1);
  });

  it("holds back the New shot card while the budget does not cover the chapter", async () => {
    stored = Array.from({ length: 30 }, (_, i) => shot(`s${i}`, "p1", "p1", { filePath: "book/one.md", sortOrder: i }));
    await mount();
    expect(view.host.querySelectorAll(".sb-card")).toHaveLength(20);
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
    const rows = [...view.host.querySelectorAll(".sb-picker-row")];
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
