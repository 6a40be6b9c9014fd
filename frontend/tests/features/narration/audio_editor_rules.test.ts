import { describe, expect, it } from "vitest";
import { documentParagraphs } from "../../../src/features/narration/audio_editor/document_paragraphs";
import { longerPause, playAllTracks, shorterPause } from "../../../src/features/narration/audio_editor/narration_rules";
import { canSplit, splitParts, splitSentences } from "../../../src/features/narration/audio_editor/sentence_split";
import { entriesById } from "../../../src/features/narration/narration_entries";
import { chosenSpeaker } from "../../../src/features/narration/project_speakers";
import { barHeights } from "../../../src/features/narration/waveform";
import { doc, entry, para, rendered } from "./fixtures";

describe("documentParagraphs", () => {
  it.each([
    ["no snapshot", null, []],
    ["unreadable JSON", "{not json", []],
    ["no content list", JSON.stringify({ type: "doc" }), []],
    [
      "top-level paragraphs with ids and text, texts of their inline nodes joined",
      doc(para("p1", "One ", "two."), { type: "paragraph", attrs: { id: "p2" }, content: [{ type: "text", text: "A" }, { type: "hardBreak" }, { type: "mention", content: [{ type: "text", text: "B" }] }] }),
      [{ id: "p1", text: "One two." }, { id: "p2", text: "AB" }],
    ],
    [
      "blank paragraphs, paragraphs without an id, and paragraphs nested in other blocks skipped",
      doc(
        para("blank", "   "),
        para(null, "No id."),
        { type: "heading", attrs: { id: "h1" }, content: [{ type: "text", text: "Title" }] },
        { type: "bulletList", content: [{ type: "listItem", content: [para("li", "Item.")] }] },
        { type: "blockquote", content: [para("q", "Quoted.")] },
        para("p3", "Kept."),
      ),
      [{ id: "p3", text: "Kept." }],
    ],
  ])("%s", (_case, json, expected) => {
    expect(documentParagraphs(json)).toEqual(expected);
  });
});

describe("splitSentences", () => {
  it.each([
    ["full stop, question and exclamation marks", "It rained. Did it? Yes! ", ["It rained.", "Did it?", "Yes!"]],
    ["a closing plain double quote", '"Why?" she asked. Then left.', ['"Why?"', "she asked.", "Then left."]],
    ["a closing curly double quote", "\u201cGo!\u201d He went.", ["\u201cGo!\u201d", "He went."]],
    ["dots directly followed by a letter", "Well...maybe.", ["Well...maybe."]],
    ["a mark without white space after it", "Version 2.5 is out", ["Version 2.5 is out"]],
    ["runs of white space", "One.   Two.\nThree.", ["One.", "Two.", "Three."]],
    ["nothing but white space", "   ", ["   "]],
  ])("%s", (_case, text, expected) => {
    expect(splitSentences(text)).toEqual(expected);
  });

  it.each([
    ["two sentences", "One. Two.", true],
    ["only dots followed by letters", "Wait...what...no", false],
    ["one sentence", "Just this.", false],
  ])("can split %s: %s", (_case, text, expected) => {
    expect(canSplit(text)).toBe(expected);
  });

  it.each([
    ["one point", [1], ["A. B.", "C. D."]],
    ["every point", [0, 1, 2], ["A.", "B.", "C.", "D."]],
    ["no point", [], ["A. B. C. D."]],
  ])("joins the sentences between split points: %s", (_case, points, expected) => {
    expect(splitParts(["A.", "B.", "C.", "D."], new Set(points))).toEqual(expected);
  });
});

describe("playAllTracks", () => {
  it("queues rendered and stale clips with a file, in document order", () => {
    const paragraphs = ["p1", "p2", "p3", "p4", "p5", "p6"].map((id) => ({ id, text: id }));
    const map = entriesById([
      rendered("p5", { pauseAfterSecs: 2 }),
      entry("p1"),
      rendered("p2"),
      rendered("p3", { status: "stale" }),
      rendered("p4", { status: "rendering" }),
      entry("p6", { status: "rendered" }),
    ]);
    expect(playAllTracks(paragraphs, map)).toEqual([
      { id: "p2", audioFilePath: "/audio/p2.wav", pauseAfterSecs: null },
      { id: "p3", audioFilePath: "/audio/p3.wav", pauseAfterSecs: null },
      { id: "p5", audioFilePath: "/audio/p5.wav", pauseAfterSecs: 2 },
    ]);
  });
});

describe("pause steps", () => {
  it.each([
    [1, 0.5, 1.5],
    [0.5, null, 1],
    [10, 9.5, 10],
    [9.8, 9.3, 10],
  ])("a pause of %s s becomes %s s shorter and %s s longer", (seconds, shorter, longer) => {
    expect(shorterPause(seconds)).toBe(shorter);
    expect(longerPause(seconds)).toBe(longer);
  });
});

describe("chosenSpeaker", () => {
  it.each([
    ["the entry's speaker when listed", "s2", ["s1", "s2"], "s1", "s2"],
    ["the current choice when the entry's speaker is gone", "gone", ["s1", "s2"], "s2", "s2"],
    ["the default when the current choice is gone too", "gone", ["s1", "s2"], "old", "s1"],
    ["the default without any choice", null, ["s1"], null, "s1"],
    ["the current choice when there are no speakers", null, [], "s9", "s9"],
  ])("%s", (_case, entrySpeaker, ids, current, expected) => {
    expect(chosenSpeaker(entrySpeaker, ids, current)).toBe(expected);
  });
});

describe("barHeights", () => {
  it("draws one bar per three pixels, each the loudest peak under it scaled to the loudest of all", () => {
    expect(barHeights([0.1, -0.5, 0.25, 0.2, 0, 0], 8, 20)).toEqual([20, 10, 1]);
  });

  it.each([
    ["no peaks", [], 30],
    ["no room", [0.5], 1],
  ])("draws nothing with %s", (_case, peaks, width) => {
    expect(barHeights(peaks, width, 20)).toEqual([]);
  });
});
