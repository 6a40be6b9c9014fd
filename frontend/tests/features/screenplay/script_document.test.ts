import { describe, expect, it, vi } from "vitest";
import { docToFountain } from "../../../src/features/screenplay/doc_to_fountain";
import { openingDocument } from "../../../src/features/screenplay/script_document";
import { block, schema } from "./screenplay_schema";

const saved = { type: "doc", content: [block("sceneHeading", "INT. HOUSE", { sceneNumber: "1" }), block("action", "She waits.")] };
const savedText = docToFountain(saved);

describe("the document a screenplay opens with", () => {
  const cases: Array<[string, string | null, string, string[]]> = [
    ["the editor form when it matches the script", JSON.stringify(saved), savedText, ["sceneHeading:INT. HOUSE", "action:She waits."]],
    ["the text when there is no editor form", null, "EXT. PARK\n\nRain.\n", ["sceneHeading:EXT. PARK", "action:Rain."]],
    ["the text when another program changed it since", JSON.stringify(saved), "INT. HOUSE #1#\n\nShe leaves.\n", ["sceneHeading:INT. HOUSE", "action:She leaves."]],
    ["the text when the editor form is not JSON", "{broken", "Rain.\n", ["action:Rain."]],
    ["the text when the editor form holds foreign blocks", JSON.stringify({ type: "doc", content: [{ type: "paragraph" }] }), "Rain.\n", ["action:Rain."]],
    ["one empty section for an empty script", null, "", ["section:"]],
    ["one empty section for a blank script with a blank editor form", "  ", "\n\n", ["section:"]],
  ];
  it.each(cases)("%s", (_name, json, text, blocks) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const doc = openingDocument(schema, json, text);
    const out: string[] = [];
    doc.forEach((node) => out.push(`${node.type.name}:${node.textContent}`));
    expect(out).toEqual(blocks);
    log.mockRestore();
  });
});
