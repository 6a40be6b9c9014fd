import { describe, expect, it } from "vitest";
import type { JSONContent } from "@tiptap/core";
import { docToFountain } from "../../../src/features/screenplay/doc_to_fountain";
import { fountainToDoc, inlineText } from "../../../src/features/screenplay/fountain_to_doc";
import { block } from "./screenplay_schema";

const FIXTURES: Record<string, string> = import.meta.glob("../../../../tests/fixtures/fountain/forced_lookalikes.fountain", { query: "?raw", import: "default", eager: true });

const doc = (...content: JSONContent[]): JSONContent => ({ type: "doc", content });

describe("Fountain text read into blocks and written back unchanged", () => {
  const cases: Array<[string, string]> = [
    ["scene heading with its number", "INT. HOUSE - DAY #1#\n"],
    ["forced scene heading", ".THE ROOF #1#\n"],
    ["action over several lines", "She waits.\nAnd waits.\n"],
    ["character and dialogue", "ANNA\nHello.\n"],
    ["character in mixed case", "@McKAY\nOnly me.\n"],
    ["parenthetical inside a speech", "ANNA\n(quietly)\nHello.\n"],
    ["a speech with an empty middle line", "ANNA\nOne.\n  \nTwo.\n"],
    ["transition", "CUT TO:\n"],
    ["forced transition", "> SMASH CUT\n"],
    ["section levels", "# ACT ONE\n\n## Scene group\n"],
    ["synopsis", "= She finds the letter.\n"],
    ["title page", "Title: My Film\nDraft date: 1 May\n\nINT. HOUSE - DAY #1#\n"],
    ["title-page value over several lines", "Title: My Film\nContact: North Pier\n   12 Harbour Road\n"],
    ["dual dialogue", "ODA\nNot again.\n\nRUNE ^\nNot again.\n"],
    [
      "a short scene",
      "# ACT ONE\n\nEXT. LIGHTHOUSE - NIGHT #1#\n\nWaves hammer the rocks.\n\nMARA\n(whispering)\nIs anyone there?\n\nCUT TO:\n\nINT. LIGHTHOUSE - NIGHT #2#\n",
    ],
  ];
  it.each(cases)("%s", (_name, text) => {
    expect(docToFountain(fountainToDoc(text))).toBe(text);
  });

  it("keeps a scene number as the file writes it", () => {
    expect(fountainToDoc("INT. A #7#\n").content?.[0]?.attrs).toEqual({ sceneNumber: "7" });
  });
});

// A block whose lines are separated by hard breaks.
const lines = (type: string, text: string): JSONContent => ({ type, content: inlineText(text) });

// Blocks typed so that, written bare, they would read back as another element.
const LOOKALIKES: Array<[string, JSONContent]> = [
  ["an action that reads as a heading", block("action", "INT. HALLWAY")],
  ["an action that reads as a heading in lower case", block("action", "ext. roof")],
  ["an action that reads as a transition", block("action", "SMASH TO:")],
  ["an action in capitals over a line of text", lines("action", "BOOM\nThe door gives way.")],
  ["an action that opens with a heading's dot", block("action", ".5 seconds later")],
  ["an action that opens with a cue's at sign", block("action", "@home, alone")],
  ["an action that opens with a transition's angle", block("action", "> not a transition")],
  ["an action that opens with the action mark itself", block("action", "!Bang")],
  ["an action that reads as a section", block("action", "# not a section")],
  ["an action that reads as a synopsis", block("action", "= not a synopsis")],
  ["a character that reads as a heading", block("characterName", "INT. GUARD")],
  ["a character that reads as a transition", block("characterName", "SMASH TO:")],
  ["a character that opens with the action mark", block("characterName", "!BOB")],
  ["a transition that reads as a heading", block("transition", "INT. TO:")],
];

const lookalikeDoc = (content: JSONContent): JSONContent =>
  content.type === "characterName" ? doc(content, block("dialogue", "Hello.")) : doc(content);

describe("blocks that look like other elements", () => {
  it.each(LOOKALIKES)("%s reads back as itself", (_name, content) => {
    const written = lookalikeDoc(content);
    expect(fountainToDoc(docToFountain(written))).toEqual(written);
  });

  it("are the shared fixture that the native parser reads", () => {
    const text = LOOKALIKES.map(([, content]) => docToFountain(lookalikeDoc(content))).join("\n");
    expect(text).toBe(Object.values(FIXTURES)[0]);
  });

  it("a title-page key at the top of the script stays action", () => {
    const written = doc(block("action", "Title: The card on screen"), block("action", "Next."));
    expect(fountainToDoc(docToFountain(written))).toEqual(written);
  });
});

describe("fountainToDoc", () => {
  const cases: Array<[string, string, JSONContent[]]> = [
    ["an empty text is one empty action", "", [block("action")]],
    [
      "title-page keys become fields",
      "Title: My Film\nAuthors: Ana\nDraft date: 1 May\nRevisions: Blue\nCopyright: 2025\n",
      [
        block("titlePage", "My Film", { field: "title" }),
        block("titlePage", "Ana", { field: "author" }),
        block("titlePage", "1 May", { field: "draftDate" }),
        block("titlePage", "Blue", { field: "revision" }),
        block("titlePage", "2025", { field: "copyright" }),
      ],
    ],
    [
      "the second speaker of a pair keeps its caret",
      "ODA\nNo.\n\nRUNE ^\nNo.\n",
      [block("characterName", "ODA"), block("dialogue", "No."), block("characterName", "RUNE ^"), block("dialogue", "No.")],
    ],
    [
      "a speech that opens with a lyric keeps its tilde",
      "MARA\n~Row, row, row your boat~\n",
      [block("characterName", "MARA"), block("dialogue", "~Row, row, row your boat~")],
    ],
    ["lyrics outside a speech are action", "~Row, row~\n~your boat~\n", [{ type: "action", content: [{ type: "text", text: "~Row, row~" }, { type: "hardBreak" }, { type: "text", text: "~your boat~" }] }]],
    ["centered text is action between markers", ">THE END<\n", [block("action", "> THE END <")]],
    ["a note is action in brackets", "[[make this louder]]\n", [block("action", "[[make this louder]]")]],
    ["a page break is action", "===\n", [block("action", "===")]],
    ["a heading without a number", "INT. HOUSE\n", [block("sceneHeading", "INT. HOUSE", { sceneNumber: null })]],
    ["a deep section keeps its level", "### Part\n", [block("section", "Part", { level: 3 })]],
  ];
  it.each(cases)("%s", (_name, text, content) => {
    expect(fountainToDoc(text)).toEqual({ type: "doc", content });
  });
});

describe("docToFountain", () => {
  const cases: Array<[string, JSONContent, string]> = [
    ["a heading that reads as one has no dot", doc(block("sceneHeading", "INT. HOUSE - DAY")), "INT. HOUSE - DAY\n"],
    ["a heading that does not is forced", doc(block("sceneHeading", "the roof")), ".the roof\n"],
    [
      "the second heading carries its number",
      doc(block("sceneHeading", "INT. A", { sceneNumber: "1" }), block("sceneHeading", "EXT. B", { sceneNumber: "2" })),
      "INT. A #1#\n\nEXT. B #2#\n",
    ],
    ["a mixed-case character is forced", doc(block("characterName", "Anna"), block("dialogue", "Hi.")), "@Anna\nHi.\n"],
    ["a character in capitals is not", doc(block("characterName", "ANNA"), block("dialogue", "Hi.")), "ANNA\nHi.\n"],
    ["a character without a letter is forced", doc(block("characterName", "2024"), block("dialogue", "Hi.")), "@2024\nHi.\n"],
    ["a transition ending in TO: is bare", doc(block("transition", "DISSOLVE TO:")), "DISSOLVE TO:\n"],
    ["any other transition is forced", doc(block("transition", "SMASH CUT")), "> SMASH CUT\n"],
    ["a parenthetical gets its brackets", doc(block("parenthetical", "quietly")), "(quietly)\n"],
    ["an empty parenthetical is a pair of brackets", doc(block("parenthetical")), "()\n"],
    ["an empty dialogue writes nothing; its cue, over a blank, is forced", doc(block("characterName", "ANNA"), block("dialogue"), block("action", "Next.")), "@ANNA\n\n\nNext.\n"],
    ["an action line under an empty line is judged as after a blank", doc(lines("action", "Silence.\n\nBANG\nA shot.")), "Silence.\n\n!BANG\nA shot.\n"],
    ["a section without a level is level one", doc({ type: "section", content: [{ type: "text", text: "ACT" }] }), "# ACT\n"],
    [
      "marks wrap in list order, links dropped",
      doc({
        type: "action",
        content: [
          { type: "text", text: "big", marks: [{ type: "bold" }, { type: "italic" }] },
          { type: "text", text: " and " },
          { type: "text", text: "low", marks: [{ type: "underline" }, { type: "link", attrs: { href: "https://example.com" } }] },
        ],
      }),
      "***big*** and _low_\n",
    ],
    ["an unknown block with text is action-like", doc({ type: "paragraph", content: [{ type: "text", text: "Stray" }] }), "Stray\n"],
    ["an unknown empty block writes nothing", doc(block("action", "A"), { type: "paragraph" }, block("action", "B")), "A\n\nB\n"],
    [
      "the contact's lines are indented under its key",
      doc({ type: "titlePage", attrs: { field: "contact" }, content: [{ type: "text", text: "a" }, { type: "hardBreak" }, { type: "text", text: "b" }] }),
      "Contact: a\n   b\n",
    ],
  ];
  it.each(cases)("%s", (_name, input, text) => {
    expect(docToFountain(input)).toBe(text);
  });
});
