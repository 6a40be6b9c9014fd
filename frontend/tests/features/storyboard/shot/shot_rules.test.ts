import { describe, expect, it } from "vitest";
import { BUILT_IN_STYLES } from "../../../../src/features/storyboard/assets/built_in_styles";
import { addCastMember, DEFAULT_SCALE, defaultCompiledShot, placeCastMember, predictedHeightLabel, readCompiledShot, seedCompiledShotFromFreeform, withFraming, type CompiledShot } from "../../../../src/features/storyboard/shot/compiled_shot";
import { assetPhrase, freeformPrompt, type FreeformShot } from "../../../../src/features/storyboard/shot/freeform_prompt";
import { FRAMINGS, readChoice } from "../../../../src/features/storyboard/shot/freeform_vocabulary";

const shot = (change: Partial<FreeformShot> = {}): FreeformShot => ({
  style: null,
  framing: "none",
  cameraHeight: "none",
  subjectScale: "none",
  beat: "",
  figures: [],
  location: null,
  props: [],
  notes: "",
  ...change,
});

describe("the freeform prompt", () => {
  it.each([
    [
      "the full composition",
      shot({
        framing: "close",
        cameraHeight: "eye",
        subjectScale: "full",
        beat: " She reads the letter ",
        figures: [{ phrase: "Elara", pose: " kneels ", placement: "left" }],
        location: "The Cracked Mug",
        props: ["lantern"],
      }),
      "close shot, eye-level camera, the figure filling most of the frame height, face readable, She reads the letter, Elara kneels on the left of the frame, at The Cracked Mug, with lantern",
    ],
    [
      "two figures take the plural scale",
      shot({ subjectScale: "speck", figures: [{ phrase: "Elara", pose: "", placement: "none" }, { phrase: "Bram", pose: "", placement: "together" }] }),
      "tiny distant figures, far too small for any face or clothing detail, Elara, Bram standing together",
    ],
    ["no figure drops the scale words", shot({ framing: "pov", subjectScale: "dominant", notes: "rain" }), "POV shot, rain"],
    ["props are joined by commas", shot({ framing: "over_shoulder", props: ["lantern", "rope coil"] }), "over-the-shoulder shot, with lantern, rope coil"],
    ["nothing gives nothing", shot(), ""],
  ])("%s", (_name, value, prompt) => {
    expect(freeformPrompt(value)).toBe(prompt);
  });

  it("wraps the prompt in the style's language", () => {
    const style = BUILT_IN_STYLES[0] ?? null;
    const prompt = freeformPrompt(shot({ style, beat: "dawn" }));
    expect(prompt.startsWith(`${style?.promptPrefix}, dawn, `)).toBe(true);
    expect(prompt.endsWith(style?.promptSuffix ?? "?")).toBe(true);
  });

  it("names a version by its shot prompt, else its name, and reads unknown words as none", () => {
    expect(assetPhrase({ shotPrompt: "  a tall woman in grey  ", name: "Elara" })).toBe("a tall woman in grey");
    expect(assetPhrase({ shotPrompt: " ", name: "Elara" })).toBe("Elara");
    expect(readChoice(FRAMINGS, "dutch")).toBe("none");
    expect(readChoice(FRAMINGS, "pov")).toBe("pov");
  });
});

describe("the compiled shotPlan", () => {
  it.each([
    ["blank text", "", defaultCompiledShot()],
    ["unreadable text", "{not json", defaultCompiledShot()],
    ["an array", "[1]", defaultCompiledShot()],
    [
      "invalid fields",
      JSON.stringify({ framing: "pov", subject_scale: "huge", camera_height: "roof", quality: "FINAL", aspect: "auto", seed: "7", cast: [{ character_id: "c1", placement: "middle", pose: "  " }, 3], item_ids: ["i1", 2] }),
      { ...defaultCompiledShot(), framing: "pov", subject_scale: "medium", cast: [{ character_id: "c1", placement: "centre", pose: null }], item_ids: ["i1"] },
    ],
    ["a kept final tier and aspect", JSON.stringify({ quality: "final", aspect: "poster", seed: 42 }), { ...defaultCompiledShot(), quality: "final", aspect: "poster", seed: 42 }],
  ])("reads %s", (_name, text, shotPlan) => {
    expect(readCompiledShot(text)).toEqual(shotPlan);
  });

  const cast = (shotPlan: CompiledShot) => shotPlan.cast.map((member) => member.placement);
  it("places added characters without taking anyone's spot", () => {
    let shotPlan = withFraming(defaultCompiledShot(), "third_person");
    shotPlan = addCastMember(shotPlan);
    shotPlan = addCastMember(shotPlan);
    shotPlan = addCastMember(shotPlan);
    shotPlan = addCastMember(shotPlan);
    expect(cast(shotPlan)).toEqual(["centre", "left", "right", "together"]);
    const wide = addCastMember(addCastMember(defaultCompiledShot()));
    expect(cast(wide)).toEqual(["together", "together"]);
  });

  it("hands the centre holder the mover's old spot", () => {
    const shotPlan = addCastMember(addCastMember(withFraming(defaultCompiledShot(), "third_person")));
    expect(cast(placeCastMember(shotPlan, 1, "centre"))).toEqual(["left", "centre"]);
    expect(cast(placeCastMember(shotPlan, 1, "right"))).toEqual(["centre", "right"]);
  });

  it.each([
    ["wide_establishing", "distant", "figures: small (14-26% of frame)"],
    ["wide_establishing", "speck", "figures: tiny (5-13% of frame)"],
    ["wide_establishing", "full", "figures: mid-frame (48-70% of frame)"],
    ["pov", "speck", "figures: mid-frame (30-55% of frame)"],
    ["close_single", "speck", "figures: large (80-100% of frame)"],
  ] as const)("%s at %s predicts %s", (framing, scale, label) => {
    expect(predictedHeightLabel(framing, scale)).toBe(label);
  });

  it("resets the scale with the framing", () => {
    expect(withFraming({ ...defaultCompiledShot(), subject_scale: "full" }, "close_two_shot").subject_scale).toBe("dominant");
  });

  it.each([
    ["close with two cast members", "close", [{ assetId: "a", placement: "centre", pose: "" }, { assetId: "b", placement: "left", pose: "waves" }], "close_two_shot", ["centre", "left"]],
    ["close with one", "close", [{ assetId: "a", placement: "right", pose: "" }], "close_single", ["right"]],
    ["no structured cast", "medium", [], "third_person", []],
    ["an unknown framing", "dutch", [], "wide_establishing", []],
  ] as const)("seeds from a freeform shot: %s", (_name, framing, structuredCast, compiled, placements) => {
    const shotPlan = seedCompiledShotFromFreeform({ framing, subjectScale: "none", cameraHeight: "high", structuredLocationId: null, structuredCast });
    expect(shotPlan.framing).toBe(compiled);
    expect(shotPlan.camera_height).toBe("high");
    expect(shotPlan.subject_scale).toBe(DEFAULT_SCALE[compiled]);
    expect(cast(shotPlan)).toEqual(placements);
    expect(shotPlan.cast.map((member) => member.pose)).toEqual(structuredCast.map((member) => (member.pose === "" ? null : member.pose)));
  });
});
