// The shared Fountain fixtures: the interface's tokenizer must read each script in
// tests/fixtures/fountain as the native parser does (its elements are recorded beside
// each script). Joined paragraph lines are compared one line at a time.
import { describe, expect, it } from "vitest";
import { tokenizeFountain } from "../../../src/features/screenplay/fountain_tokens";

const FIXTURES: Record<string, string> = import.meta.glob("../../../../tests/fixtures/fountain/*", { query: "?raw", import: "default", eager: true });
const fixture = (name: string): string => FIXTURES[`../../../../tests/fixtures/fountain/${name}`]!;

type Element = Record<string, unknown> & { kind: string };

// The tokens as the native parser's elements: one per line, blank lines included.
function asElements(text: string): Element[] {
  const { titlePage, tokens } = tokenizeFountain(text);
  const out: Element[] = titlePage.length === 0 ? [] : [{ kind: "TitlePage", entries: titlePage.map(({ key, text: value }) => [key, value]) }];
  const lines = (kind: string, value: string) => value.split("\n").forEach((line) => out.push({ kind, text: line }));
  let dual = false;
  for (const token of tokens) {
    switch (token.kind) {
      case "scene_heading":
        out.push({ kind: "SceneHeading", text: token.text, number: token.sceneNumber });
        break;
      case "section":
        out.push({ kind: "Section", level: token.depth, text: token.text });
        break;
      case "character":
        out.push({ kind: "Character", name: token.text, dual });
        break;
      case "dialogue_begin":
        dual = token.dual === "right";
        break;
      case "lyrics":
        lines("Action", token.text.replace(/^/gm, "~"));
        break;
      case "page_break":
        out.push({ kind: "PageBreak" });
        break;
      case "spaces":
        out.push({ kind: "Blank" });
        break;
      case "action":
      case "dialogue":
      case "parenthetical":
      case "transition":
      case "synopsis":
      case "note":
        lines(token.kind.charAt(0).toUpperCase() + token.kind.slice(1), token.text);
        break;
      default:
        break;
    }
  }
  return out;
}

const scripts = Object.keys(FIXTURES)
  .map((path) => path.split("/").at(-1)!)
  .filter((name) => name.endsWith(".fountain"));

describe("the shared Fountain fixtures", () => {
  it("holds the scripts", () => {
    expect(scripts.length).toBeGreaterThanOrEqual(4);
  });

  it.each(scripts)("%s is read as the native parser reads it", (name) => {
    const expected = (JSON.parse(fixture(name.replace(/\.fountain$/, ".json"))) as Element[]).map(({ extension: _extension, ...rest }) => rest);
    expect(asElements(fixture(name))).toEqual(expected);
  });
});
