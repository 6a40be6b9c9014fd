import { beforeEach, describe, expect, it, vi } from "vitest";
import { templateFor } from "../../../src/features/storyboard/asset_templates";
import { archetypeSelected, composePrompt, hasPrompt, previewText } from "../../../src/features/storyboard/compose_prompt";
import { copyPrompt } from "../../../src/features/storyboard/copy_prompt";
import { foldedPrompt } from "../../../src/features/storyboard/prompt_preview";
import { recordToasts } from "../../support/toasts";

const CHARACTER_TAIL = "neutral standing pose, even lighting, character reference sheet";
const LOCATION_TAIL = "wide-angle framing, eye-level POV, establishing shot, even lighting, no human subjects in frame";
const ITEM_TAIL = "centered subject, neutral background, even lighting, product-shot framing, full object visible";

describe("composing the prompt", () => {
  it.each<[string, string, Record<string, string>, string, string]>([
    ["templated sections use the chip labels", "character", { sex: "female", age: "teen" }, "", `female teen, ${CHARACTER_TAIL}`],
    ["an untemplated chip uses its prompt", "character", { framing: "close-up" }, "", `extreme close-up of face, soft background blur, intimate framing, ${CHARACTER_TAIL}`],
    ["empty placeholders leave no stray commas", "character", { skin: "olive", distinguishing_features: "  scar  " }, "", `olive skin, eyes, scar, ${CHARACTER_TAIL}`],
    ["a section with no value set gives nothing", "character", { primary_garment: "   " }, "", CHARACTER_TAIL],
    ["details come after the sections", "location", { setting: "tavern" }, " warm light ", `tavern, warm light, ${LOCATION_TAIL}`],
    ["a value no chip offers is used as written", "location", { era: "fantasy", mood: "cozy" }, "", `fantasy, cozy, ${LOCATION_TAIL}`],
    ["untemplated free fields join trimmed", "item", { form: "key", distinctive_features: " three teeth ", provenance: "old coat" }, "", `key, three teeth, old coat, ${ITEM_TAIL}`],
    ["an item with nothing set is its boilerplate", "item", {}, "", ITEM_TAIL],
    ["a kind without a template composes nothing", "style", { sex: "female" }, "x", ""],
  ])("%s", (_case, kind, fields, details, expected) => {
    expect(composePrompt(kind, fields, details)).toBe(expected);
  });

  it("composes a whole archetype with every section in order", () => {
    const hero = templateFor("character")?.archetypes.find((a) => a.key === "young_hero");
    expect(composePrompt("character", hero?.defaults ?? {}, "")).toBe(
      "female young adult, athletic, average, fair skin, blue eyes, blonde medium wavy hair, fantasy attire, simple traveler's tunic with leather vest, leather satchel, " +
        `determined expression, set jaw, focused gaze, full body shown from head to toe, ${CHARACTER_TAIL}`,
    );
  });

  it.each<[string | undefined, string, string]>([
    [" oil painting ", "", "oil painting"],
    ["oil painting", "tavern", "oil painting, tavern"],
    [undefined, "tavern", "tavern"],
    ["  ", "", ""],
  ])("previews prefix %j with %j as %j", (prefix, composed, expected) => {
    expect(previewText(prefix, composed)).toBe(expected);
  });
});

describe("archetypes", () => {
  const noble = templateFor("character")?.archetypes.find((a) => a.key === "noble");

  it("stays selected while every value it defines matches after trimming, an empty one included", () => {
    const defaults = noble?.defaults ?? {};
    expect(archetypeSelected(noble!, { ...defaults, accessories: undefined })).toBe(true);
    expect(archetypeSelected(noble!, { ...defaults, setting: " renaissance " })).toBe(true);
    expect(archetypeSelected(noble!, { ...defaults, accessories: "a ring" })).toBe(false);
  });

  it.each(["character", "location", "item"])("every %s archetype sets only its template's fields", (kind) => {
    const template = templateFor(kind)!;
    const keys = new Set(template.schema.flatMap((section) => section.fields.map((field) => field.key)));
    for (const archetype of template.archetypes) expect(Object.keys(archetype.defaults).filter((key) => !keys.has(key))).toEqual([]);
    expect(template.archetypes).toHaveLength(8);
  });
});

describe("copying and folding a prompt", () => {
  let toasts: string[];
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    toasts = recordToasts();
  });

  it.each<[string, string, boolean, string[], string[]]>([
    ["copies the trimmed text", "  tavern, dusk \n", true, ["tavern, dusk"], ["Prompt copied."]],
    ["copies nothing for an empty text", "   ", false, [], []],
  ])("%s", async (_case, text, expected, written, shown) => {
    const writes: string[] = [];
    expect(await copyPrompt(text, async (t) => void writes.push(t))).toBe(expected);
    expect(writes).toEqual(written);
    expect(toasts).toEqual(shown);
  });

  it("says so when the clipboard refuses", async () => {
    expect(await copyPrompt("x", () => Promise.reject("denied"))).toBe(false);
    expect(toasts).toEqual(["Couldn't copy the prompt."]);
  });

  it.each<[string, string]>([
    ["short\nsecond line", "short"],
    [`${"a".repeat(59)} and more`, `${"a".repeat(59)}…`],
    ["b".repeat(60), "b".repeat(60)],
  ])("folds %j to %j", (prompt, expected) => {
    expect(foldedPrompt(prompt)).toBe(expected);
  });

  it.each<[string | null, boolean]>([
    ["  ", false],
    [null, false],
    ["x", true],
  ])("hasPrompt(%j) is %s", (text, expected) => {
    expect(hasPrompt(text)).toBe(expected);
  });
});
