import { describe, expect, it } from "vitest";
import { wellFormedText, wellFormedValue } from "../../src/ipc/well_formed";

const HIGH = "\uD83D";
const LOW = "\uDE00";
const PAIR = HIGH + LOW; // one emoji
const FFFD = "\uFFFD";

describe("wellFormedText", () => {
  it.each([
    ["a lone high surrogate", `a${HIGH}b`, `a${FFFD}b`],
    ["a lone low surrogate", `a${LOW}b`, `a${FFFD}b`],
    ["a high surrogate at the end", `end${HIGH}`, `end${FFFD}`],
    ["a low surrogate at the start", `${LOW}start`, `${FFFD}start`],
    ["a good pair", `x${PAIR}y`, `x${PAIR}y`],
    ["a pair in the wrong order", `${LOW}${HIGH}`, `${FFFD}${FFFD}`],
    ["two highs before a low: the first is lone", `${HIGH}${PAIR}`, `${FFFD}${PAIR}`],
    ["a pair followed by a stray low", `${PAIR}${LOW}`, `${PAIR}${FFFD}`],
    ["text without surrogates", "caf\u00e9 \u4e2d", "caf\u00e9 \u4e2d"],
    ["the empty text", "", ""],
  ])("%s", (_name, input, expected) => {
    expect(wellFormedText(input)).toBe(expected);
  });
});

describe("wellFormedValue", () => {
  it.each([
    ["a bare string", `a${HIGH}`, `a${FFFD}`],
    [
      "strings nested in objects and arrays",
      { doc: { content: [{ text: `x${LOW}` }, [`${HIGH}`, PAIR]] } },
      { doc: { content: [{ text: `x${FFFD}` }, [FFFD, PAIR]] } },
    ],
    ["object keys", { [`k${HIGH}`]: { [`${LOW}`]: 1 } }, { [`k${FFFD}`]: { [FFFD]: 1 } }],
    [
      "values that are not strings",
      { n: 1.5, yes: true, none: null, list: [0, false] },
      { n: 1.5, yes: true, none: null, list: [0, false] },
    ],
  ])("%s", (_name, input, expected) => {
    expect(wellFormedValue(input)).toEqual(expected);
  });

  it("leaves the caller's value as it was", () => {
    const args = { content: [`a${HIGH}`] };
    wellFormedValue(args);
    expect(args.content[0]).toBe(`a${HIGH}`);
  });

  it("keeps a __proto__ key as a key of the copy", () => {
    const copy = wellFormedValue(JSON.parse(`{"__proto__": {"x": "y"}}`) as Record<string, unknown>);
    expect(Object.keys(copy)).toEqual(["__proto__"]);
    expect(JSON.stringify(copy)).toBe(`{"__proto__":{"x":"y"}}`);
  });
});
