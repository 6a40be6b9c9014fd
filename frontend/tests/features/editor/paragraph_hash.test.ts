// The native side runs the same table of cases.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { paragraphTextHash } from "../../../src/features/editor/paragraph_hash";

const cases = JSON.parse(readFileSync(new URL("../../../../tests/fixtures/paragraph_hash/cases.json", import.meta.url), "utf8")) as Array<{ text: string; hash: string }>;

describe("paragraphTextHash", () => {
  it("has cases to run", () => {
    expect(cases.length).toBeGreaterThan(5);
  });

  it.each(cases)("$text → $hash", async ({ text, hash }) => {
    expect(await paragraphTextHash(text)).toBe(hash);
  });
});
