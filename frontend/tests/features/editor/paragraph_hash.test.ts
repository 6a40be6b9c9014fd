// The native side runs the same table of cases.
import { describe, expect, it } from "vitest";
import { paragraphTextHash } from "../../../src/features/editor/paragraph_hash";
import casesText from "../../../../tests/fixtures/paragraph_hash/cases.json?raw";

const cases = JSON.parse(casesText) as Array<{ text: string; hash: string }>;

describe("paragraphTextHash", () => {
  it("has cases to run", () => {
    expect(cases.length).toBeGreaterThan(5);
  });

  it.each(cases)("$text → $hash", async ({ text, hash }) => {
    expect(await paragraphTextHash(text)).toBe(hash);
  });
});
