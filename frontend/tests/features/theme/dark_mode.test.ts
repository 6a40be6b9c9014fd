import { describe, expect, it } from "vitest";
import { readDarkMode } from "../../../src/features/theme/dark_mode";

describe("readDarkMode", () => {
  it.each<[string, string | null, boolean]>([
    ["nothing stored yet", null, false],
    ["stored dark", "true", true],
    ["stored light", "false", false],
    ["empty value", "", false],
    ["other letter case", "True", false],
    ["padded value", " true", false],
    ["value that is not JSON", "{dark", false],
    ["JSON of another type", "1", false],
  ])("%s (%j) gives dark = %s", (_case, stored, expected) => {
    expect(readDarkMode(stored)).toBe(expected);
  });
});
