import { describe, expect, it, vi } from "vitest";
import type { Diagnostic } from "../../../../src/bindings/types";
import { coverPrompt } from "../../../../src/features/storyboard/forms/cover_prompt";
import { FieldLint, type DelayTimer } from "../../../../src/features/storyboard/forms/field_lint";
import { FormSpecCache } from "../../../../src/features/storyboard/forms/form_spec_cache";
import { hasValues, helpShown, storedText, withoutBlankListEntries } from "../../../../src/features/storyboard/forms/payload_rules";
import { removeMatched } from "../../../../src/features/storyboard/forms/remove_matched";
import { settle } from "../../../support/fake_ipc";

describe("payload rules", () => {
  it.each([
    ["Character", "build", "", null],
    ["Character", "held_prop", "", null],
    ["DistanceSignature", "silhouette", "", null],
    ["Location", "repoussoir", "", null],
    ["StyleBible", "line", "", null],
    ["CastMember", "pose", "", null],
    ["Character", "build", "wiry", "wiry"],
    ["Character", "hair", "", ""],
    ["Location", "build", "", ""],
  ])("%s.%s written as %j stores %j", (record, key, text, expected) => {
    expect(storedText(record, key, text)).toBe(expected);
  });

  it("drops blank list entries at every depth before saving", () => {
    expect(withoutBlankListEntries({ garments: ["cloak", " ", ""], sig: { props: ["", "staff"] }, name: "Elara" })).toEqual({ garments: ["cloak"], sig: { props: ["staff"] }, name: "Elara" });
  });

  it.each([
    [{ id: "", name: "Elara" }, false],
    [{ name: "Elara", build: null, hair: "", hooded: false, garments: [] }, false],
    [{ name: "Elara", sig: { prop: null } }, false],
    [{ name: "Elara", hooded: true }, true],
    [{ name: "Elara", garments: ["cloak"] }, true],
    [{ name: "Elara", sig: { prop: "staff" } }, true],
  ])("%j has values: %s", (payload, expected) => {
    expect(hasValues(payload)).toBe(expected);
  });

  it.each([
    ["Hair", "Hair", false],
    ["Hair", "Hair colour and cut", false],
    ["Hair", "Colour, length, texture", true],
    ["Hair", "", false],
  ])("help %j under %j shows: %s", (label, help, expected) => {
    expect(helpShown({ label, help })).toBe(expected);
  });
});

describe("removing matched words", () => {
  it.each([
    ["a beautiful, moody forest", "beautiful", "a, moody forest"],
    ["beautiful, moody forest", "beautiful", "moody forest"],
    ["moody forest, beautiful.", "beautiful", "moody forest,."],
    ["forest beautiful , dark ;", "beautiful", "forest, dark;"],
    ["dark,  cinematic , forest  ", "cinematic", "dark, forest"],
    ["epic epic hall", "epic", "epic hall"],
    ["nothing here", "epic", "nothing here"],
  ])("%j without %j", (text, matched, expected) => {
    expect(removeMatched(text, matched)).toBe(expected);
  });
});

describe("cover prompt", () => {
  const bible = { medium: " gouache on rag paper ", palette: "ochre and slate", light_logic: "", line: null };
  const closing = "Cover art: one composed image that stands for the whole story; no text, no title, no lettering, no logo.";
  it.each([
    ["the description", bible, "The Cracked Mug", "a lighthouse in fog", `gouache on rag paper, ochre and slate, a lighthouse in fog, ${closing}`],
    ["the name when the description is blank", { ...bible, line: "brush line" }, "The Cracked Mug", "  ", `gouache on rag paper, ochre and slate, brush line, The Cracked Mug, ${closing}`],
    ["only the sentence for an empty bible and name", { medium: "", palette: "", light_logic: "", line: "" }, "", "", closing],
  ])("uses %s", (_, style, name, description, expected) => {
    expect(coverPrompt(style, name, description)).toBe(expected);
  });
});

describe("form declarations cache", () => {
  it("asks once for everyone waiting, and again after a failure", async () => {
    const fetch = vi.fn().mockRejectedValueOnce("kit not loaded").mockResolvedValue([{ id: "Character", title: "", blurb: "", fields: [] }]);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const cache = new FormSpecCache(fetch);
    expect(await Promise.all([cache.get(), cache.get()])).toEqual([[], []]);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect((await cache.get()).map((s) => s.id)).toEqual(["Character"]);
    await cache.get();
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

describe("field lint", () => {
  function harness(answer: (text: string) => Promise<Diagnostic[]>) {
    const timers: Array<{ run: () => void; cleared: boolean }> = [];
    const timer: DelayTimer = {
      set: (run) => timers.push({ run, cleared: false }) - 1,
      clear: (handle) => {
        const entry = timers[handle as number];
        if (entry !== undefined) entry.cleared = true;
      },
    };
    const shown: Array<readonly Diagnostic[]> = [];
    const lint = vi.fn((_s: string, _k: string, text: string) => answer(text));
    const fieldLint = new FieldLint((d) => shown.push(d), lint, timer);
    const fire = () => timers.filter((t) => !t.cleared).forEach((t) => ((t.cleared = true), t.run()));
    return { shown, lint, fieldLint, fire };
  }
  const finding = (message: string): Diagnostic => ({ rule: "quality_adjective" as Diagnostic["rule"], field: "medium", matched: "epic", message, suggestion: null, severity: "warn" });

  it("sends one request 350 ms after the last keystroke", async () => {
    vi.useFakeTimers();
    try {
      const shown: Array<readonly Diagnostic[]> = [];
      const lint = vi.fn(async (_s: string, _k: string, text: string) => [finding(text)]);
      const fieldLint = new FieldLint((d) => shown.push(d), lint);
      for (const text of ["e", "ep", "epic"]) {
        fieldLint.changed("StyleBible", "medium", text, true);
        vi.advanceTimersByTime(349);
      }
      expect(lint).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      await settle();
      expect(lint.mock.calls).toEqual([["StyleBible", "medium", "epic"]]);
      expect(shown.map((d) => d[0]?.message)).toEqual(["epic"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows only the latest answer, nothing on failure, and never sends blank or rule-less text", async () => {
    let release: (d: Diagnostic[]) => void = () => {};
    const h = harness((text) => (text === "old" ? new Promise((resolve) => (release = resolve)) : Promise.reject("lint down")));
    h.fieldLint.changed("S", "k", "old", true);
    h.fire();
    h.fieldLint.changed("S", "k", "new", true);
    h.fire();
    release([finding("stale")]);
    await settle();
    expect(h.shown).toEqual([[]]);
    h.fieldLint.changed("S", "k", "   ", true);
    h.fieldLint.changed("S", "k", "text", false);
    h.fire();
    expect(h.lint).toHaveBeenCalledTimes(2);
  });
});
