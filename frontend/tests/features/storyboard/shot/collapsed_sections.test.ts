import { describe, expect, it } from "vitest";
import { readCollapsedSections } from "../../../../src/features/storyboard/shot/collapsed_sections";
import { MemoryStorage } from "../../../support/fake_ipc";

describe("readCollapsedSections", () => {
  it.each<[string, string | null, Record<string, boolean>]>([
    ["nothing stored", null, {}],
    ["text that is not JSON", "prompt", {}],
    ["a list", "[true]", {}],
    ["a map with values that are not booleans", '{"prompt":true,"cast":1,"notes":"yes"}', { prompt: true }],
    ["a map", '{"prompt":false}', { prompt: false }],
  ])("%s reads as %j", (_name, stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem("storyboard:shot:collapsed:p1", stored);
    expect(readCollapsedSections(storage, "p1")).toEqual(expected);
  });
});
