import { describe, expect, it } from "vitest";
import type { SaveProjectSettingsInput } from "../../../src/bindings/types";
import { pageWidthChoiceLabel, pageWidthLimit, pageWidthOf, PAGE_WIDTHS } from "../../../src/features/document_views/page_widths";
import { capitalisedOrDash, parseWordCount, saveInputFrom, type SettingsDraft } from "../../../src/features/project/settings_input";
import { SAVE_INPUT_DEFAULTS as DEFAULTS } from "./fixtures";

describe("saveInputFrom", () => {
  it.each<[string, SettingsDraft | null, Partial<SaveProjectSettingsInput>]>([
    ["no settings at all", null, {}],
    ["an emptied genre", { genre: "" }, { genre: null }],
    ["an emptied word count", { target_word_count: null }, { targetWordCount: null }],
    ["a word count of zero", { target_word_count: 0 }, { targetWordCount: null }],
    ["a word count", { target_word_count: 80000 }, { targetWordCount: 80000 }],
    ["switches turned the other way", { enable_auto_suggestions: false, enable_tts: true, enable_image_gen: true, enable_audio_enhancement: false }, { enableAutoSuggestions: false, enableTts: true, enableImageGen: true, enableAudioEnhancement: false }],
    ["an empty page width", { editor_page_width: "" }, { editorPageWidth: "medium" }],
    ["a chosen page width", { editor_page_width: "6x9_trade" }, { editorPageWidth: "6x9_trade" }],
    [
      "fields no form edits, sent back as stored",
      { image_default_positive: "oil", image_default_cfg_scale: 0, image_default_steps: 30, image_default_style: "ink", ai_model: "m1", template: "novel" },
      { imageDefaultPositive: "oil", imageDefaultCfgScale: 0, imageDefaultSteps: 30, imageDefaultStyle: "ink", aiModel: "m1", template: "novel" },
    ],
  ])("%s", (_case, draft, changed) => {
    expect(saveInputFrom("p1", draft)).toEqual({ ...DEFAULTS, ...changed });
  });
});

describe("parseWordCount", () => {
  // null is "no count"; undefined a text that cannot be read, which is never saved as no count.
  it.each<[string, number | null | undefined]>([
    ["80000", 80000],
    ["80,000", 80000],
    ["80 000", 80000],
    ["", null],
    ["  ", null],
    ["eighty", undefined],
    ["-5", undefined],
    ["1e5", undefined],
    ["99999999999999999999", undefined],
  ])("%j gives %s", (typed, expected) => {
    expect(parseWordCount(typed)).toBe(expected);
  });
});

describe("page widths", () => {
  it("offers the widths in menu order with their labels", () => {
    expect(PAGE_WIDTHS.map(pageWidthChoiceLabel)).toEqual(["Medium/Blog (680px)", "Full Width", "6x9 Trade (450px)", "Trade Paperback (432px)", "Mass Market (408px)"]);
  });

  it.each<[string | null | undefined, string, string]>([
    [undefined, "Medium/Blog", "680px"],
    [null, "Medium/Blog", "680px"],
    ["mass_market", "Mass Market", "408px"],
    ["full", "Full Width", "none"],
    ["a4_portrait", "Full Width", "none"],
  ])("%s reads as %s limited to %s", (id, label, limit) => {
    expect(pageWidthOf(id).label).toBe(label);
    expect(pageWidthLimit(id)).toBe(limit);
  });

  it.each<[string | null, string]>([
    ["screenplay", "Screenplay"],
    ["", "—"],
    [null, "—"],
  ])("%j is shown as %s", (value, shown) => {
    expect(capitalisedOrDash(value)).toBe(shown);
  });
});
