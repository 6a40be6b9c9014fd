import { describe, expect, it } from "vitest";
import { VOICE_CATALOGUE, VOICE_GROUPS, voiceLabel, voicesByGroup } from "../../../src/features/audio/voice_catalogue";

const ids = (groups: ReturnType<typeof voicesByGroup>) => groups.map(({ group, voices }) => [group, voices.map((voice) => voice.id)]);

describe("voice catalogue", () => {
  it("holds 28 voices with unique ids and ranks counting from 1 in every group", () => {
    expect(new Set(VOICE_CATALOGUE.map((voice) => voice.id)).size).toBe(28);
    for (const group of VOICE_GROUPS) {
      const ranks = VOICE_CATALOGUE.filter((voice) => voice.group === group).map((voice) => voice.rank);
      expect([...ranks].sort((a, b) => a - b)).toEqual(ranks.map((_rank, index) => index + 1));
    }
  });

  it("offers installed voices by group order and rank, dropping empty groups and foreign ids", () => {
    expect(ids(voicesByGroup(["bm_lewis", "af_bella", "zz_custom", "af_heart", "bm_george"]))).toEqual([
      ["American Female", ["af_heart", "af_bella"]],
      ["British Male", ["bm_george", "bm_lewis"]],
    ]);
    expect(voicesByGroup([])).toEqual([]);
  });

  it("lists every group without a filter", () => {
    expect(voicesByGroup().map(({ group, voices }) => [group, voices.length])).toEqual([
      ["American Female", 11],
      ["American Male", 9],
      ["British Female", 4],
      ["British Male", 4],
    ]);
  });

  it.each([
    ["am_michael", "Morpheus"],
    ["bf_emma", "Circe"],
    ["xx_unknown", "xx_unknown"],
  ])("labels %s as %s", (id, label) => expect(voiceLabel(id)).toBe(label));
});
