import { describe, expect, it } from "vitest";
import {
  clipNameOf,
  formChanged,
  formValues,
  hslToHex,
  mixLabel,
  presenceLabel,
  randomSpeakerColor,
  saveInput,
  speedLabel,
  voiceKind,
  voiceOptionGroups,
  type SpeakerFormValues,
} from "../../../src/features/audio/speaker_form_rules";
import { PREVIEW_TEXTS, randomPreviewText } from "../../../src/features/audio/voice_catalogue";
import { saveSpeakerInput, speaker } from "./fixtures";

const INSTALLED = ["af_heart", "bm_george", "zz_custom"];

describe("voice kinds", () => {
  it.each([
    ["", "none"],
    ["__clone__", "clone"],
    ["ft:malibu", "fine-tuned"],
    ["af_heart", "built-in"],
    ["am_adam", "other"],
  ])("%j is %s", (voice, kind) => expect(voiceKind(voice, INSTALLED)).toBe(kind));
});

describe("voice picker groups", () => {
  const flat = (access: Parameters<typeof voiceOptionGroups>[1]) =>
    voiceOptionGroups(INSTALLED, access).map((group) => [group.label, group.options.map((o) => `${o.value}=${o.label}${o.disabled ? " (disabled)" : ""}`)]);

  it.each<[Parameters<typeof voiceOptionGroups>[1], Array<[string, string[]]>]>([
    [
      "allowed",
      [
        ["Voice Cloning", ["__clone__=Clone Voice", "ft:malibu=Malibu"]],
        ["American Female", ["af_heart=Thalia"]],
        ["British Male", ["bm_george=Odysseus"]],
      ],
    ],
    [
      "blocked-by-ram",
      [
        ["Voice Cloning", ["__clone__=Clone Voice (needs 12 GB RAM) (disabled)", "ft:malibu=Malibu (needs 12 GB RAM) (disabled)"]],
        ["American Female", ["af_heart=Thalia"]],
        ["British Male", ["bm_george=Odysseus"]],
      ],
    ],
    [
      "unavailable",
      [
        ["American Female", ["af_heart=Thalia"]],
        ["British Male", ["bm_george=Odysseus"]],
      ],
    ],
  ])("cloning %s", (access, groups) => expect(flat(access)).toEqual(groups));
});

describe("speaker colours", () => {
  it.each<[number, number, number, string]>([
    [0, 50, 40, "#993333"],
    [120, 60, 50, "#33cc33"],
    [240, 100, 50, "#0000ff"],
  ])("hsl(%i, %i%%, %i%%) is %s", (h, s, l, hex) => expect(hslToHex(h, s, l)).toBe(hex));

  it("keeps random colours inside the ranges", () => {
    expect(randomSpeakerColor(() => 0)).toBe(hslToHex(0, 50, 40));
    expect(randomSpeakerColor(() => 0.9999)).toBe(hslToHex(359, 69, 54));
    expect(randomSpeakerColor()).toMatch(/^#[0-9a-f]{6}$/);
  });
});

describe("form values", () => {
  it("gives a new speaker the defaults", () => {
    const { color, ...rest } = formValues(null, () => 0);
    expect(color).toBe("#993333");
    expect(rest).toEqual({
      name: "",
      voice: "",
      mixVoice: "",
      mixRatio: 0.5,
      exaggeration: 0.5,
      cfgWeight: 0.5,
      speed: 1,
      refAudioPath: "",
      clipName: "",
      fxReverbPreset: "none",
      fxReverbMix: 12,
      fxPresenceDb: 3,
      fxNormalize: true,
      fxTrimSilence: true,
    });
  });

  const stored = speaker("s1", { name: "Nora", voice: "af_heart", color: "#123456", fxReverbPreset: "plate" });
  it.each<[string, Partial<SpeakerFormValues>, boolean]>([
    ["unchanged", {}, false],
    ["a new name", { name: "Nina" }, true],
    ["a moved slider", { speed: 1.1 }, true],
    ["a typed clip name only", { clipName: "take two" }, false],
  ])("counts %s as changed: %s", (_case, change, changed) => expect(formChanged(stored, { ...formValues(stored), ...change })).toBe(changed));

  it("compares a stored speaker without a preset as a medium room", () => {
    const bare = speaker("s2", { color: "#123456" });
    expect(formChanged(bare, formValues(bare))).toBe(true);
    expect(formChanged(bare, { ...formValues(bare), fxReverbPreset: "mediumRoom" })).toBe(false);
  });
});

describe("save input", () => {
  const values = (change: Partial<SpeakerFormValues>): SpeakerFormValues => ({ ...formValues(null, () => 0), name: " Nora ", voice: "af_heart", ...change });

  it("sends every setting of a new built-in speaker, trimmed, with nothing to mix or clone", () => {
    expect(saveInput("p1", null, values({ refAudioPath: "left.wav" }))).toEqual(saveSpeakerInput({ color: "#993333" }));
  });

  it.each<[string, Partial<SpeakerFormValues>, Record<string, unknown>]>([
    ["a blank name", { name: "  " }, { name: "Untitled" }],
    ["no voice", { voice: "" }, { voice: null }],
    ["a mixed voice", { mixVoice: "bm_george", mixRatio: 0.25 }, { mixVoice: "bm_george", mixRatio: 0.25 }],
    ["a cloned voice", { voice: "__clone__", refAudioPath: "/home/u/me.wav" }, { voice: "__clone__", refAudioPath: "/home/u/me.wav" }],
  ])("with %s", (_case, change, sent) => expect(saveInput("p1", "s1", values(change))).toMatchObject({ id: "s1", ...sent }));
});

describe("labels", () => {
  it.each([
    [mixLabel(0.3), "Mix: 70/30"],
    [mixLabel(0.5), "Mix: 50/50"],
    [speedLabel(1), "Speed: 1.0x"],
    [speedLabel(1.25), "Speed: 1.3x"],
    [presenceLabel(0), "Presence: Off"],
    [presenceLabel(3), "Presence: +3.0 dB"],
  ])("%s", (label, text) => expect(label).toBe(text));

  it.each([
    ["/home/u/clips/Nora Take.wav", "Nora Take"],
    ["C:\\clips\\deep.WAV", "deep"],
    ["/home/u/.wav", "voice"],
  ])("names the clip of %s %s", (path, name) => expect(clipNameOf(path)).toBe(name));

  it("picks each preview passage", () => {
    expect(PREVIEW_TEXTS.map((_text, i) => randomPreviewText(() => i / PREVIEW_TEXTS.length))).toEqual(PREVIEW_TEXTS);
  });
});
