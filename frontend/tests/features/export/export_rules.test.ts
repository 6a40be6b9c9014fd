import { describe, expect, it } from "vitest";
import {
  allAudioSelected,
  audiobookMetadata,
  EMPTY_DETAILS,
  moveEntry,
  previewTracks,
  renderedCount,
  renderedShare,
  selectAllAudio,
  selectedInChapterOrder,
  totalDuration,
  trackLabel,
  withChapterOrder,
  type AudioFormatId,
  type AudiobookDetails,
} from "../../../src/features/export/audio_export_rules";
import { formatCount, formatDuration, formatSize, type LargestUnit } from "../../../src/features/export/export_numbers";
import {
  allOfTabSelected,
  defaultFileName,
  filesOfTab,
  firstTab,
  pdfTitle,
  selectionSummary,
  visibleTabs,
  withTabSelection,
} from "../../../src/features/export/file_choice_rules";
import { audioFile, pdfFile, track } from "./fixtures";

describe("export numbers", () => {
  it.each<[number, string]>([
    [0, "0:00"],
    [9.9, "0:09"],
    [61, "1:01"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3725, "1:02:05"],
    [36000, "10:00:00"],
  ])("%s seconds read %s", (secs, text) => expect(formatDuration(secs)).toBe(text));

  it.each<[number, LargestUnit, string]>([
    [0, "MB", "0 B"],
    [1023, "MB", "1023 B"],
    [1024, "MB", "1.0 KB"],
    [1536, "MB", "1.5 KB"],
    [1048576, "MB", "1.0 MB"],
    [5 * 1024 ** 3, "MB", "5120.0 MB"],
    [5 * 1024 ** 3, "GB", "5.00 GB"],
    [1024 ** 3 - 1, "GB", "1024.0 MB"],
  ])("%s bytes up to %s read %s", (bytes, largest, text) => expect(formatSize(bytes, largest)).toBe(text));

  it("groups digits", () => expect([formatCount(999), formatCount(1234567)]).toEqual(["999", "1,234,567"]));
});

describe("audio export rules", () => {
  const threeOfFive = audioFile("b.md", [track("p1"), track("p2", { status: "pending", audioFilePath: null }), track("p3"), track("p4", { status: "stale" }), track("p5")]);
  // A rendered status without a file counts for nothing.
  const unrendered = audioFile("c.md", [track("q1", { status: "pending", audioFilePath: null }), track("q2", { status: "rendered", audioFilePath: null })]);

  it.each([
    ["all rendered", audioFile("a.md", [track("x1"), track("x2")]), 2, "complete"],
    ["3 of 5 rendered", threeOfFive, 3, "partial"],
    ["none rendered", unrendered, 0, "none"],
  ])("%s", (_name, file, count, share) => {
    expect(renderedCount(file)).toBe(count);
    expect(renderedShare(file)).toBe(share);
  });

  it("previews only the rendered tracks, chapter after chapter", () => {
    const first = audioFile("a.md", [track("x1", { pauseAfterSecs: 2 })], { chapterName: "One" });
    expect(previewTracks([first, threeOfFive]).map(({ track: t, chapterName }) => [t.id, t.audioFilePath, t.pauseAfterSecs, chapterName])).toEqual([
      ["x1", "x1.wav", 2, "One"],
      ["p1", "p1.wav", null, "b"],
      ["p3", "p3.wav", null, "b"],
      ["p5", "p5.wav", null, "b"],
    ]);
  });

  it("selects all files with audio and knows when they all are", () => {
    const files = [audioFile("a.md", [track("x1")]), unrendered, threeOfFive];
    const all = selectAllAudio(files);
    expect([...all]).toEqual(["a.md", "b.md"]);
    expect(allAudioSelected(files, all)).toBe(true);
    expect(allAudioSelected(files, new Set(["a.md"]))).toBe(false);
    expect(allAudioSelected([unrendered], new Set())).toBe(false);
  });

  it("takes the chosen files in chapter order whatever the order of choosing", () => {
    const files = [audioFile("a.md", [], { chapterOrder: 2 }), audioFile("b.md", [], { chapterOrder: 0 }), audioFile("c.md", [], { chapterOrder: 1 }), audioFile("d.md", [], { chapterOrder: 0 })];
    expect(selectedInChapterOrder(files, new Set(["a.md", "d.md", "b.md"])).map((f) => f.filePath)).toEqual(["b.md", "d.md", "a.md"]);
  });

  it("adds every pause after a track to the files' lengths", () => {
    const files = [audioFile("a.md", [track("x1", { durationSecs: 30, pauseAfterSecs: 1.5 }), track("x2", { durationSecs: 12 })]), audioFile("b.md", [track("y1", { durationSecs: 8, pauseAfterSecs: 0.5, status: "pending", audioFilePath: null })])];
    expect(totalDuration(files)).toBe(52);
    expect(totalDuration([])).toBe(0);
  });

  it("names a track by its paragraph id's first 8 characters", () => expect(trackLabel(track("p_abcdefghij"))).toBe("Paragraph p_abcdef"));

  it.each<[number, -1 | 1, string[]]>([
    [0, 1, ["b", "a", "c"]],
    [2, -1, ["a", "c", "b"]],
    [0, -1, ["a", "b", "c"]],
    [2, 1, ["a", "b", "c"]],
  ])("moving entry %s by %s", (index, delta, order) => expect(moveEntry(["a", "b", "c"], index, delta)).toEqual(order));

  it("gives each listed file its index as chapter order and leaves the rest", () => {
    const files = [audioFile("a.md", [], { chapterOrder: 0 }), audioFile("b.md", [], { chapterOrder: 1 }), audioFile("z.md", [], { chapterOrder: 7 })];
    expect(withChapterOrder(files, ["b.md", "a.md"]).map((f) => [f.filePath, f.chapterOrder])).toEqual([
      ["a.md", 1],
      ["b.md", 0],
      ["z.md", 7],
    ]);
  });

  const details = (change: Partial<AudiobookDetails>): AudiobookDetails => ({ ...EMPTY_DETAILS, ...change });
  it.each<[string, AudioFormatId, AudiobookDetails, unknown]>([
    ["m4b with only an author", "m4b", details({ author: "Ada" }), { title: null, author: "Ada", bookTitle: null, coverImagePath: null }],
    ["m4a with nothing set", "m4a", EMPTY_DETAILS, null],
    ["m4a with blank fields", "m4a", details({ author: "  ", bookTitle: " " }), null],
    ["m4a with a book title and cover", "m4a", details({ bookTitle: " The Road ", coverImagePath: "/c.png" }), { title: "The Road", author: null, bookTitle: "The Road", coverImagePath: "/c.png" }],
    ["m4b with only a cover", "m4b", details({ coverImagePath: "/c.jpg" }), { title: null, author: null, bookTitle: null, coverImagePath: "/c.jpg" }],
    ["wav with every field set", "wav", details({ author: "Ada", bookTitle: "Road", coverImagePath: "/c.png" }), null],
  ])("metadata of %s", (_name, format, given, expected) => expect(audiobookMetadata(format, given)).toEqual(expected));
});

describe("file choice rules", () => {
  const md = [pdfFile("a.md", 100), pdfFile("b.md", 1200)];
  const txt = [pdfFile("notes.txt", 5)];
  const fountain = [pdfFile("s.fountain", 3000), pdfFile("t.fountain", 20)];

  it.each([
    ["one type", md, [], "md"],
    ["all three", [...fountain, ...txt, ...md], ["md", "txt", "fountain"], "md"],
    ["text and scripts", [...txt, ...fountain], ["txt", "fountain"], "fountain"],
    ["text only", txt, [], "txt"],
    ["nothing", [], [], null],
  ])("%s", (_name, files, tabs, first) => {
    expect(visibleTabs(files).map((tab) => tab.type)).toEqual(tabs);
    expect(firstTab(files)).toBe(first);
  });

  it("labels the tabs", () => expect(visibleTabs([...md, ...txt, ...fountain]).map((tab) => tab.label)).toEqual(["Documents (.md)", "Plain Text (.txt)", "Scripts (.fountain)"]));

  it("selects and deselects a tab's files without touching the others", () => {
    const all = [...md, ...fountain];
    const withMd = withTabSelection(new Set(["s.fountain"]), filesOfTab(all, "md"), true);
    expect([...withMd].sort()).toEqual(["a.md", "b.md", "s.fountain"]);
    expect(allOfTabSelected(filesOfTab(all, "md"), withMd)).toBe(true);
    expect(allOfTabSelected(filesOfTab(all, "fountain"), withMd)).toBe(false);
    expect([...withTabSelection(withMd, filesOfTab(all, "md"), false)]).toEqual(["s.fountain"]);
  });

  it.each([
    ["nothing chosen", new Set<string>(), "0 of 2 files selected"],
    ["one chosen", new Set(["b.md"]), "1 of 2 files selected (1,200 words)"],
    ["both chosen", new Set(["a.md", "b.md", "s.fountain"]), "2 of 2 files selected (1,300 words)"],
  ])("summary with %s", (_name, selected, line) => expect(selectionSummary(md, selected)).toBe(line));

  it.each<[string | null, string, string, string | null]>([
    ["The Long Road", "pdf", "The Long Road.pdf", "The Long Road"],
    ["", "pdf", "export.pdf", null],
    [null, "zip", "export.zip", null],
    ["   ", "zip", "export.zip", null],
  ])("project %j proposes %s", (name, extension, fileName, title) => {
    expect(defaultFileName(name, extension)).toBe(fileName);
    expect(pdfTitle(name)).toBe(title);
  });
});
