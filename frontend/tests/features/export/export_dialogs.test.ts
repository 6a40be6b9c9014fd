// @vitest-environment happy-dom
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ExportableFile, PdfExportableFile } from "../../../src/bindings/types";
import { playAllPlayer } from "../../../src/features/audio/play_all_player";
import { ExportAudioDialog } from "../../../src/features/export/export_audio_dialog";
import { ExportFilesDialog } from "../../../src/features/export/export_files_dialog";
import { ExportPdfDialog } from "../../../src/features/export/export_pdf_dialog";
import { ProjectHeader } from "../../../src/features/project/project_header";
import { AppEvents } from "../../../src/ipc/app_events";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";
import { documentReply, para } from "../storyboard/fixtures";
import { audioFile, pdfFile, track } from "./fixtures";

let fake: FakeIpc;
let closed: number;
let logged: unknown[][];
// The native player: a file plays until stop_audio_native ends it.
let endPlayback: () => void;

beforeEach(() => {
  logged = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void logged.push(args));
  fake = installFakeIpc()
    .answer("play_audio_native", () => new Promise((resolve) => (endPlayback = () => resolve(null))))
    .answer("stop_audio_native", () => {
      endPlayback();
      return null;
    });
  endPlayback = () => {};
  closed = 0;
});

afterEach(async () => {
  await act(async () => {
    await playAllPlayer.releaseQueue();
    playAllPlayer.setTracks([]);
  });
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const view = renderHarness();

async function run(action: () => unknown): Promise<void> {
  await act(async () => {
    await action();
    await settle();
  });
}

const onClose = () => {
  closed += 1;
};

// Dialogs are portalled into the body.
const page = () => document.body;
const text = () => page().textContent ?? "";
const buttons = () => [...page().querySelectorAll("button")];
function button(label: string): HTMLButtonElement {
  const found = buttons().find((b) => b.textContent?.trim() === label || b.title === label || b.getAttribute("aria-label") === label);
  if (found === undefined) throw new Error(`no button ${label}; the page reads: ${text()}`);
  return found;
}
const click = (label: string) => run(() => button(label).click());
const hasButton = (label: string) => buttons().some((b) => b.textContent?.trim() === label);
const rowOf = (path: string) => page().querySelector<HTMLElement>(`[data-file-path="${path}"]`);
function tick(path: string): Promise<void> {
  const box = [...page().querySelectorAll<HTMLInputElement>('.export-list input[type="checkbox"]')].find((input) => input.closest("li")?.textContent?.includes(path));
  if (box === undefined) throw new Error(`no checkbox for ${path}`);
  return run(() => box.click());
}
async function typeInto(input: HTMLInputElement, value: string): Promise<void> {
  await run(() => enterValue(input, value));
}
const field = (placeholder: string) => page().querySelector<HTMLInputElement>(`input[placeholder="${placeholder}"]`)!;
const argsOf = (name: string) => fake.calls.filter((call) => call.name === name).map((call) => call.args);
const alertText = () => page().querySelector('[role="alert"]')?.textContent ?? null;

describe("ExportAudioDialog", () => {
  // One: two rendered tracks, the first with a pause. Two: 3 of 5 rendered. Three: nothing rendered.
  const manifest = (): ExportableFile[] => [
    audioFile("one.md", [track("p_one00001", { durationSecs: 40, pauseAfterSecs: 2 }), track("p_one00002", { durationSecs: 20 })], { chapterName: "Opening", chapterOrder: 0 }),
    audioFile("part/two.md", [track("p_two00001"), track("p_two00002", { status: "pending", audioFilePath: null, durationSecs: null }), track("p_two00003"), track("p_two00004", { status: "stale" }), track("p_two00005")], {
      chapterName: "Second",
      chapterOrder: 1,
    }),
    audioFile("three.md", [track("p_three001", { status: "pending", audioFilePath: null, durationSecs: null })], { chapterOrder: 2 }),
  ];

  async function open(files: ExportableFile[] = manifest()) {
    fake
      .answer("get_export_audio_manifest", () => files)
      .answer("get_file_content_with_json", () => documentReply())
      .answer("reorder_chapters", () => null)
      .answer("update_chapter_name", () => null);
    await run(() => view.root.render(createElement(ExportAudioDialog, { projectId: "p1", onClose })));
  }

  async function toFormat(paths = ["one.md", "part/two.md"]) {
    await open();
    for (const path of paths) await tick(path);
    await click("Preview");
    await click("Export");
  }

  it.each([
    ["a failed manifest", () => { throw "Not found: project"; }, "The requested item could not be found."],
    ["an empty manifest", () => [], "No audio tracks found. Generate audio for your files first."],
  ])("shows %s as a sentence", async (_name, answer, sentence) => {
    fake.answer("get_export_audio_manifest", answer);
    await run(() => view.root.render(createElement(ExportAudioDialog, { projectId: "p1", onClose })));
    expect(text()).toContain(sentence);
    expect(hasButton("Preview")).toBe(false);
  });

  it("says it is loading until the manifest comes", async () => {
    fake.answer("get_export_audio_manifest", () => new Promise(() => {}));
    await run(() => view.root.render(createElement(ExportAudioDialog, { projectId: "p1", onClose })));
    expect(text()).toContain("Loading audio tracks...");
  });

  it("lists the files with their rendered tracks and refuses one without audio", async () => {
    await open();
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe("Export Audio");
    expect(text()).toContain("Select files to include in your audiobook export.");
    expect(rowOf("part/two.md")?.textContent).toContain("3/5 tracks");
    expect(rowOf("part/two.md")?.querySelector(".export-list__tracks--partial")).not.toBeNull();
    expect(rowOf("one.md")?.querySelector(".export-list__tracks--complete")?.textContent).toBe("2/2 tracks");
    expect(rowOf("three.md")?.querySelector("input")?.disabled).toBe(true);
    // No length is shown for a file without one.
    expect(rowOf("three.md")?.textContent).toBe("three.mdthree.md0/1 tracks");
    expect(button("Preview").disabled).toBe(true);
    expect(text()).toContain("0 files selected · 0:00");

    await click("Select All");
    expect([...page().querySelectorAll<HTMLInputElement>(".export-list input")].map((input) => input.checked)).toEqual([true, true, false]);
    // One's 60 s and its 2 s pause, two's 40 s.
    expect(text()).toContain("2 files selected · 1:42");
    await click("Deselect All");
    await tick("one.md");
    expect(text()).toContain("1 file selected · 1:02");
    expect(button("Preview").disabled).toBe(false);
  });

  it("previews the rendered tracks through the shared player and gives it back on Back", async () => {
    await run(() => playAllPlayer.setTracks([{ id: "doc", audioFilePath: "/doc.wav" }]));
    await open();
    await tick("part/two.md");
    await tick("one.md");
    await click("Preview");
    expect(text()).toContain("Total duration1:42");
    expect(text()).toContain("5 tracks ready to preview");
    expect([...page().querySelectorAll(".export-audio__chapter-name")].map((b) => b.textContent)).toEqual(["Opening", "Second"]);
    expect([...page().querySelectorAll(".export-audio__track")].map((row) => row.textContent)).toEqual([
      "Paragraph p_one0000:40",
      "Paragraph p_one0000:20",
      "Paragraph p_two0000:10",
      "Paragraph p_two000",
      "Paragraph p_two0000:10",
      "Paragraph p_two0000:10",
      "Paragraph p_two0000:10",
    ]);
    expect([...page().querySelectorAll(".export-audio__pause")].map((row) => row.textContent)).toEqual(["2s pause"]);

    await click("Play preview");
    expect(text()).toContain("Now Playing: Opening");
    expect(text()).toContain("Track 1 of 5");
    expect(page().querySelector(".export-audio__track--playing")?.textContent).toBe("Paragraph p_one0000:40");
    // The pause after the first track passes on a driven clock.
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    await run(() => endPlayback());
    await act(() => vi.advanceTimersByTimeAsync(2000));
    vi.useRealTimers();
    expect(text()).toContain("Track 2 of 5");
    await click("Pause preview");
    expect(text()).toContain("5 tracks ready to preview");
    await click("Play preview");
    expect(text()).toContain("Track 2 of 5");
    expect(argsOf("play_audio_native").map((args) => args.filePath)).toEqual(["p_one00001.wav", "p_one00002.wav", "p_one00002.wav"]);

    await click("Back");
    expect(text()).toContain("Select files to include in your audiobook export.");
    // The open document's queue is back and nothing plays.
    expect(playAllPlayer.getState()).toMatchObject({ active: false, renderedCount: 1 });
  });

  it("names each track by its paragraph's place in the document, as the narration view does", async () => {
    await open();
    fake.answer("get_file_content_with_json", (args) => (args.filePath === "one.md" ? documentReply(para("p_one00001", "It begins."), para("p_aside001", "An aside."), para("p_one00002", "It ends.")) : documentReply()));
    await tick("one.md");
    await click("Preview");
    expect([...page().querySelectorAll(".export-audio__track")].map((row) => row.textContent)).toEqual(["Paragraph 10:40", "Paragraph 30:20"]);
  });

  it("moves chapters and renames them, saving each change", async () => {
    await open();
    await tick("one.md");
    await tick("part/two.md");
    await click("Preview");
    expect(text()).toContain("Chapter options");
    await click("Reorder Chapters");
    expect(text()).toContain("Drag chapters to reorder");
    expect(page().querySelector(".export-audio__tracks")).toBeNull();
    const moves = () => buttons().filter((b) => /^Move (up|down)$/.test(b.textContent ?? "")).map((b) => `${b.textContent}${b.disabled ? " (disabled)" : ""}`);
    expect(moves()).toEqual(["Move up (disabled)", "Move down", "Move up", "Move down (disabled)"]);
    await click("Move down");
    expect(argsOf("reorder_chapters")).toEqual([{ projectId: "p1", filePaths: ["part/two.md", "one.md"] }]);
    expect([...page().querySelectorAll(".export-audio__chapter-name")].map((b) => b.textContent)).toEqual(["Second", "Opening"]);
    await click("Done");
    expect(page().querySelector(".export-audio__tracks")).not.toBeNull();

    await run(() => (page().querySelector('[title="Click to rename chapter"]') as HTMLButtonElement).click());
    expect(page().querySelectorAll(".ui-modal__title")[1]?.textContent).toBe("Rename Chapter");
    const name = page().querySelector<HTMLInputElement>('input[aria-label="Chapter name"]')!;
    expect(name.value).toBe("Second");
    await typeInto(name, "   ");
    expect(button("Save").disabled).toBe(true);
    await typeInto(name, "  Middle  ");
    await run(() => name.form?.requestSubmit());
    expect(argsOf("update_chapter_name")).toEqual([{ projectId: "p1", filePath: "part/two.md", chapterName: "Middle" }]);
    expect([...page().querySelectorAll(".export-audio__chapter-name")].map((b) => b.textContent)).toEqual(["Middle", "Opening"]);

    // Escape in the small dialog cancels it alone.
    await run(() => (page().querySelector('[title="Click to rename chapter"]') as HTMLButtonElement).click());
    await run(() => page().querySelector('input[aria-label="Chapter name"]')!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(page().querySelector('input[aria-label="Chapter name"]')).toBeNull();
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe("Export Audio");
    expect(closed).toBe(0);
  });

  it("logs a refused rename and reorder and keeps the dialog as it was", async () => {
    await open();
    fake.answer("update_chapter_name", () => {
      throw "Database error: locked";
    });
    fake.answer("reorder_chapters", () => {
      throw "Database error: locked";
    });
    await tick("one.md");
    await click("Preview");
    await run(() => (page().querySelector('[title="Click to rename chapter"]') as HTMLButtonElement).click());
    await typeInto(page().querySelector<HTMLInputElement>('input[aria-label="Chapter name"]')!, "Prologue");
    await click("Save");
    expect(page().querySelector(".export-audio__chapter-name")?.textContent).toBe("Opening");
    expect(alertText()).toBeNull();
    expect(logged.map((entry) => entry[0])).toEqual(["[ExportAudioDialog] update_chapter_name failed:"]);
  });

  it("keeps a new order across a reopening", async () => {
    const files = manifest();
    fake.answer("get_export_audio_manifest", () => files).answer("reorder_chapters", (args) => {
      (args.filePaths as string[]).forEach((path, index) => {
        const file = files.find((f) => f.filePath === path);
        if (file !== undefined) file.chapterOrder = index;
      });
      return null;
    });
    await run(() => view.root.render(createElement(ExportAudioDialog, { projectId: "p1", onClose })));
    await click("Select All");
    await click("Preview");
    await click("Reorder Chapters");
    await click("Move down");
    await run(() => view.root.render(createElement("div")));
    await run(() => view.root.render(createElement(ExportAudioDialog, { projectId: "p1", onClose })));
    await click("Select All");
    await click("Preview");
    expect([...page().querySelectorAll(".export-audio__chapter-name")].map((b) => b.textContent)).toEqual(["Second", "Opening"]);
  });

  it("offers the three formats with m4a chosen, and Next only for the AAC ones", async () => {
    await toFormat();
    expect(text()).toContain("Choose an export format.");
    expect([...page().querySelectorAll(".export-formats__choice")].map((choice) => `${choice.textContent}${choice.querySelector("input")?.checked ? " *" : ""}`)).toEqual([
      "M4A (AAC)Compressed, widely compatible *",
      "WAVUncompressed, highest quality",
      "M4B (AAC)Audiobook format with chapters",
    ]);
    expect(hasButton("Next")).toBe(true);
    await run(() => page().querySelector<HTMLInputElement>('input[value="wav"]')!.click());
    expect([hasButton("Next"), hasButton("Export")]).toEqual([false, true]);
    await click("Back");
    expect(text()).toContain("Total duration");
  });

  it("exports wav without metadata after the save dialog, and shows the result", async () => {
    fake.answer("plugin:dialog|save", () => "/home/ada/book.wav").answer("export_audio", () => ({ outputPath: "/home/ada/book.wav", durationSecs: 3725, fileSize: 1572864 }));
    await toFormat(["part/two.md", "one.md"]);
    await run(() => page().querySelector<HTMLInputElement>('input[value="wav"]')!.click());
    await click("Export");
    expect(argsOf("plugin:dialog|save")).toEqual([{ defaultPath: "audiobook.wav", filters: [{ name: "WAV", extensions: ["wav"] }] }]);
    expect(argsOf("export_audio")).toEqual([{ input: { projectId: "p1", filePaths: ["one.md", "part/two.md"], outputPath: "/home/ada/book.wav", format: "wav", metadata: null } }]);
    expect(text()).toContain("Export Complete");
    expect(text()).toContain("/home/ada/book.wav");
    expect(text()).toContain("1:02:05 · 1.5 MB");
    await click("Done");
    expect(closed).toBe(1);
  });

  it("sends the details set for m4b and none for an m4a left empty", async () => {
    fake.answer("plugin:dialog|save", () => "/out/book.m4b").answer("export_audio", () => ({ outputPath: "/out/book.m4b", durationSecs: 61, fileSize: 3 * 1024 ** 3 }));
    await toFormat();
    await run(() => page().querySelector<HTMLInputElement>('input[value="m4b"]')!.click());
    await click("Next");
    expect(text()).toContain("Add audiobook details. All fields are optional.");
    expect(text()).toContain("JPEG or PNG, 1400×1400 minimum (3000×3000 ideal), sRGB, under 10 MB.");
    await typeInto(field("Author name"), "Ada Lane");
    await click("Export");
    expect(argsOf("plugin:dialog|save")[0]).toEqual({ defaultPath: "audiobook.m4b", filters: [{ name: "M4B (AAC)", extensions: ["m4b"] }] });
    expect(argsOf("export_audio")[0]).toMatchObject({ input: { format: "m4b", metadata: { title: null, author: "Ada Lane", bookTitle: null, coverImagePath: null } } });
    expect(text()).toContain("1:01 · 3.00 GB");

    view.unmount();
    await toFormat();
    await click("Next");
    await click("Export");
    expect(argsOf("export_audio")[1]).toMatchObject({ input: { format: "m4a", metadata: null } });
  });

  it("chooses a cover image, previews it and removes it", async () => {
    fake.answer("plugin:dialog|open", () => "/pics/cover.png");
    await toFormat();
    await click("Next");
    await click("Choose Image...");
    expect(argsOf("plugin:dialog|open")).toEqual([{ title: "Select cover image", multiple: false, directory: false, filters: [{ name: "Cover Image", extensions: ["jpg", "jpeg", "png"] }] }]);
    expect(page().querySelector<HTMLImageElement>(".export-cover__image")?.getAttribute("src")).toBe(`asset://localhost/${encodeURIComponent("/pics/cover.png")}`);
    expect(page().querySelector(".export-cover")?.textContent).toContain("cover.png");
    await click("Remove");
    expect(hasButton("Choose Image...")).toBe(true);
  });

  it("does nothing when the save dialog is cancelled, and keeps the step with the sentence of a failure", async () => {
    let answer: string | null = null;
    fake.answer("plugin:dialog|save", () => answer).answer("export_audio", () => {
      throw "Unsupported export format: ogg";
    });
    await toFormat();
    await click("Next");
    await click("Export");
    expect(argsOf("export_audio")).toEqual([]);
    answer = "/out/a.m4a";
    await click("Export");
    expect(alertText()).toBe("Something went wrong. Please try again.");
    expect(text()).toContain("Add audiobook details.");
    await click("Back");
    await click("Back");
    await click("Back");
    expect([...page().querySelectorAll<HTMLInputElement>(".export-list input")].map((input) => input.checked)).toEqual([true, true, false]);
  });

  it("cannot be closed from the backdrop while exporting", async () => {
    let finish: (value: unknown) => void = () => {};
    fake.answer("plugin:dialog|save", () => "/out/a.wav").answer("export_audio", () => new Promise((resolve) => (finish = resolve)));
    await toFormat();
    await run(() => page().querySelector<HTMLInputElement>('input[value="wav"]')!.click());
    await click("Export");
    expect(button("Exporting...").disabled).toBe(true);
    const backdrop = page().querySelector(".ui-modal__backdrop")!;
    await run(() => backdrop.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(closed).toBe(0);
    await run(() => finish({ outputPath: "/out/a.wav", durationSecs: 1, fileSize: 10 }));
    expect(text()).toContain("0:01 · 10 B");
    await run(() => backdrop.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(closed).toBe(1);
  });
});

describe("ExportPdfDialog and ExportFilesDialog", () => {
  const files = (): PdfExportableFile[] => [pdfFile("a.md", 1200), pdfFile("notes/b.md", 34), pdfFile("scene.fountain", 5000), pdfFile("act2.fountain", 7)];

  async function open(component: typeof ExportPdfDialog | typeof ExportFilesDialog, projectName: string | null, manifest: () => unknown = files) {
    fake.answer("get_pdf_export_manifest", manifest);
    await run(() => view.root.render(createElement(component, { projectId: "p1", projectName, onClose })));
  }
  const tabs = () => [...page().querySelectorAll('[role="tab"]')].map((tab) => `${tab.textContent}${tab.getAttribute("aria-selected") === "true" ? " *" : ""}`);
  const listed = () => [...page().querySelectorAll(".export-list__row")].map((row) => row.textContent);
  const summary = () => page().querySelector(".export-dialog__summary")?.textContent;
  const tab = (label: string) => run(() => [...page().querySelectorAll<HTMLButtonElement>('[role="tab"]')].find((t) => t.textContent?.startsWith(label))!.click());

  it.each([
    [ExportPdfDialog, "Loading files..."],
    [ExportFilesDialog, "Loading files..."],
  ])("says it is loading", async (component, line) => {
    await open(component, "X", () => new Promise(() => {}));
    expect(text()).toContain(line);
  });

  it.each([
    ["a failure", () => { throw "Not found: project"; }, "The requested item could not be found."],
    ["no files", () => [], "No exportable files found in this project."],
  ])("replaces the list with %s", async (_name, manifest, sentence) => {
    await open(ExportPdfDialog, "X", manifest);
    expect(text()).toContain(sentence);
    expect(page().querySelector(".export-list")).toBeNull();
  });

  it("shows no tabs for one type and no Select All for one file", async () => {
    await open(ExportFilesDialog, "X", () => [pdfFile("only.txt", 3)]);
    expect(tabs()).toEqual([]);
    expect(listed()).toEqual(["only.txt3 words"]);
    expect(hasButton("Select All")).toBe(false);
  });

  it("PDF: a tab switch clears the selection and scripts get their own prompt and button", async () => {
    await open(ExportPdfDialog, "The Long Road");
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe("Export as PDF");
    expect(tabs()).toEqual(["Documents (.md) (2) *", "Scripts (.fountain) (2)"]);
    expect(text()).toContain("Select files to include in your PDF export.");
    expect(listed()).toEqual(["a.md1,200 words", "notes/b.md34 words"]);
    expect(summary()).toBe("0 of 2 files selected");
    expect(button("Export PDF").disabled).toBe(true);
    await click("Select All");
    expect(summary()).toBe("2 of 2 files selected (1,234 words)");
    expect(hasButton("Deselect All")).toBe(true);

    await tab("Scripts");
    expect(tabs()).toEqual(["Documents (.md) (2)", "Scripts (.fountain) (2) *"]);
    expect(text()).toContain("Select script files to export as formatted screenplay PDF.");
    expect(summary()).toBe("0 of 2 files selected");
    expect(button("Export Script PDF").disabled).toBe(true);
    await tick("scene.fountain");
    expect(summary()).toBe("1 of 2 files selected (5,000 words)");
    await tab("Documents");
    expect(summary()).toBe("0 of 2 files selected");
  });

  it("PDF: exports to the chosen path with the project's name, and shows the platform's refusal as a sentence", async () => {
    fake.answer("plugin:dialog|save", () => "/out/The Long Road.pdf").answer("export_pdf", () => {
      throw rejectionWithKind("Internal error: PDF export is only supported on macOS and iOS", "unavailable", { what: "pdf_renderer" });
    });
    await open(ExportPdfDialog, "The Long Road");
    await tick("a.md");
    await click("Export PDF");
    expect(argsOf("plugin:dialog|save")).toEqual([{ title: "Export as PDF", defaultPath: "The Long Road.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] }]);
    expect(argsOf("export_pdf")).toEqual([{ input: { projectId: "p1", filePaths: ["a.md"], outputPath: "/out/The Long Road.pdf", title: "The Long Road" } }]);
    expect(alertText()).toBe("PDF export is only supported on macOS and iOS");
    expect(page().querySelector<HTMLInputElement>(".export-list input")?.checked).toBe(true);
    expect(button("Export PDF").disabled).toBe(false);
  });

  it.each([
    [ExportPdfDialog, "export.pdf", "export_pdf", { outputPath: "/o/x.pdf", pageCount: 12, fileSize: 2048 }, ["PDF exported successfully", "~12 pages", "2.0 KB"]],
    [ExportFilesDialog, "export.zip", "export_files", { outputPath: "/o/x.zip", fileCount: 2, fileSize: 700 }, ["Files exported successfully", "2 files", "700 B"]],
  ])("a project without a name proposes %s, and the result is shown", async (component, defaultPath, command, answer, lines) => {
    fake.answer("plugin:dialog|save", () => answer.outputPath).answer(command, () => answer);
    await open(component, "");
    await click("Select All");
    await click(component === ExportPdfDialog ? "Export PDF" : "Export Files");
    expect(argsOf("plugin:dialog|save")[0]).toMatchObject({ defaultPath });
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe("Export Complete");
    for (const line of [answer.outputPath, ...lines]) expect(text()).toContain(line);
    await click("Done");
    expect(closed).toBe(1);
  });

  it("zip: the selection survives a tab switch and the counts span every file", async () => {
    fake.answer("plugin:dialog|save", () => "/out/r.zip").answer("export_files", () => ({ outputPath: "/out/r.zip", fileCount: 3, fileSize: 10 }));
    await open(ExportFilesDialog, "Road");
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe("Export Files");
    expect(text()).toContain("Select files to include in your zip export.");
    expect(tabs()).toEqual(["Documents (.md) 2 *", "Scripts (.fountain) 2"]);
    await tick("notes/b.md");
    expect(tabs()).toEqual(["Documents (.md) 1/2 *", "Scripts (.fountain) 2"]);
    expect(summary()).toBe("1 of 4 files selected (34 words)");
    await tab("Scripts");
    expect(button("Export Files").disabled).toBe(false);
    await click("Select All");
    expect(tabs()).toEqual(["Documents (.md) 1/2", "Scripts (.fountain) 2/2 *"]);
    expect(summary()).toBe("3 of 4 files selected (5,041 words)");
    await click("Deselect All");
    expect(summary()).toBe("1 of 4 files selected (34 words)");
    await click("Select All");
    await click("Export Files");
    expect(argsOf("plugin:dialog|save")).toEqual([{ title: "Export Files", defaultPath: "Road.zip", filters: [{ name: "ZIP Archive", extensions: ["zip"] }] }]);
    expect(argsOf("export_files")).toEqual([{ input: { projectId: "p1", filePaths: ["notes/b.md", "scene.fountain", "act2.fountain"], outputPath: "/out/r.zip" } }]);
  });

  it("cannot be closed while exporting", async () => {
    let finish: (value: unknown) => void = () => {};
    fake.answer("plugin:dialog|save", () => "/out/r.zip").answer("export_files", () => new Promise((resolve) => (finish = resolve)));
    await open(ExportFilesDialog, "Road");
    await click("Select All");
    await click("Export Files");
    expect(button("Exporting...").disabled).toBe(true);
    await click("Close modal");
    await run(() => page().querySelector(".ui-modal")!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(closed).toBe(0);
    await run(() => finish({ outputPath: "/out/r.zip", fileCount: 2, fileSize: 10 }));
    expect(text()).toContain("Files exported successfully");
  });
});

describe("the project header's Export submenu", () => {
  async function openSubmenu(path: string) {
    fake
      .answer("get_project", () => ({ id: "p1", name: "The Long Road" }))
      .answer("get_project_settings", () => null)
      .answer("get_export_audio_manifest", () => [])
      .answer("get_pdf_export_manifest", () => []);
    await run(() => view.root.render(createElement(MemoryRouter, { initialEntries: [path] }, createElement(ProjectHeader, { projectId: "p1" }))));
    await click("Project Settings");
    await run(() => [...page().querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((item) => item.querySelector(".ui-menu__label")?.textContent === "Export")!.click());
    return [...page().querySelectorAll('[role="menu"] [role="menu"] [role="menuitem"]')].map((item) => item.textContent);
  }

  it.each([
    ["/project/p1", ["Audio", "PDF", "Files (.zip)"]],
    ["/project/p1/storyboard/library", ["Audio", "PDF", "Files (.zip)", "Video"]],
  ])("on %s offers %j", async (path, entries) => {
    expect(await openSubmenu(path)).toEqual(entries);
  });

  it("asks the storyboard for its video export", async () => {
    const heard: unknown[] = [];
    const off = AppEvents.on("storyboard:export-video", (payload) => heard.push(payload));
    await openSubmenu("/project/p1/storyboard");
    await click("Video");
    off();
    expect(heard).toEqual([undefined]);
  });

  it.each([
    ["Audio", "Export Audio", "get_export_audio_manifest"],
    ["PDF", "Export as PDF", "get_pdf_export_manifest"],
    ["Files (.zip)", "Export Files", "get_pdf_export_manifest"],
  ])("%s opens %s", async (entry, title, command) => {
    await openSubmenu("/project/p1");
    await click(entry);
    expect(page().querySelector(".ui-modal__title")?.textContent).toBe(title);
    expect(argsOf(command)).toEqual([{ projectId: "p1" }]);
  });
});
