import { describe, expect, it } from "vitest";
import type { PkPreview } from "../../../../src/bindings/types";
import {
  assetKind,
  categoryLabel,
  coverSizeHint,
  generationPrompt,
  generationSize,
  isCoverAsset,
  loadedPayload,
  offeredSources,
  openingSource,
  parseTemplateState,
  seededPayload,
  sendTitle,
  structuredEngineError,
  type PromptInputs,
  type SizeInputs,
} from "../../../../src/features/storyboard/assets/composer_rules";
import { groupImages, referenceImagesOf, shotTitle, type ProjectImage } from "../../../../src/features/storyboard/assets/project_images";
import { versionSheet } from "../../../../src/features/storyboard/assets/version_sheet";
import { previewOutcome } from "../../../../src/features/storyboard/forms/structured_asset_form";
import { asset, image, section, version } from "./fixtures";

const sections = [section("cover", "style", { label: "Cover Art" }), section("chars", "character", { label: "Characters" }), section("items", "item", { label: "Items" }), section("cars", null, { label: "Vehicles" })];

describe("what kind of asset the workspace edits", () => {
  it.each([
    { name: "filed in a built-in section", type: "item", categoryId: "chars", kind: "character", cover: false, label: "Characters" },
    { name: "filed in the cover section", type: "item", categoryId: "cover", kind: "style", cover: true, label: "Cover Art" },
    { name: "filed in a user section", type: "item", categoryId: "cars", kind: "style", cover: false, label: "Vehicles" },
    { name: "unfiled", type: "location", categoryId: null, kind: "location", cover: false, label: "Location" },
    { name: "filed in a deleted section", type: "character", categoryId: "gone", kind: "character", cover: false, label: "Character" },
  ] as const)("$name", ({ type, categoryId, kind, cover, label }) => {
    const filed = { type, categoryId };
    expect([assetKind(filed, sections), isCoverAsset(filed, sections), categoryLabel(filed, sections)]).toEqual([kind, cover, label]);
  });

  it.each([
    { kind: "character", cover: false, sources: ["freeform", "template", "structured"] },
    { kind: "location", cover: false, sources: ["freeform", "template", "structured"] },
    { kind: "item", cover: false, sources: ["freeform", "template"] },
    { kind: "style", cover: true, sources: ["bible", "freeform"] },
    { kind: "style", cover: false, sources: ["freeform"] },
  ])("offers $sources to a $kind (cover $cover)", ({ kind, cover, sources }) => {
    expect(offeredSources(kind, cover)).toEqual(sources);
  });
});

describe("the prompt source an asset opens in", () => {
  it.each([
    { name: "a character with only a name and the template on", kind: "character", cover: false, template: true, payload: { id: "", name: "Elara" }, source: "template" },
    { name: "a character with only a name and the template off", kind: "character", cover: false, template: false, payload: { id: "", name: "Elara" }, source: "freeform" },
    { name: "a character with structured values", kind: "character", cover: false, template: true, payload: { id: "", name: "Elara", build: "wiry" }, source: "structured" },
    { name: "an item with values (no structured form)", kind: "item", cover: false, template: false, payload: { id: "", name: "Key", build: "x" }, source: "freeform" },
    { name: "the cover", kind: "style", cover: true, template: false, payload: { id: "", name: "Cover" }, source: "bible" },
  ] as const)("$name", ({ kind, cover, template, payload, source }) => {
    expect(openingSource(kind, cover, template, payload)).toBe(source);
  });

  it.each([
    { text: "", payload: { id: "", name: "Elara" } },
    { text: "not json", payload: { id: "", name: "Elara" } },
    { text: "{}", payload: { id: "", name: "Elara" } },
    { text: "[1]", payload: { id: "", name: "Elara" } },
    { text: '{"id":"c1","name":"E","build":"wiry"}', payload: { id: "c1", name: "E", build: "wiry" } },
  ])("reads the stored payload $text", ({ text, payload }) => {
    expect(loadedPayload(text, "Elara")).toEqual(payload);
  });

  it.each([
    { text: null, state: { fields: {}, additionalDetails: "" } },
    { text: "{broken", state: { fields: {}, additionalDetails: "" } },
    { text: '{"fields":{"sex":"female","age":3},"additionalDetails":"scar"}', state: { fields: { sex: "female" }, additionalDetails: "scar" } },
  ])("reads the template fields $text", ({ text, state }) => {
    expect(parseTemplateState(text)).toEqual(state);
  });
});

describe("seeding a blank structured form from the template", () => {
  it("gives a character its age markers, build, hair and garment, each only when filled", () => {
    const fields = { sex: "female", age: "adult", primary_garment: "cloak", hair_color: "black", hair_texture: " curly " };
    expect(seededPayload("character", "Elara", { fields, additionalDetails: "" })).toEqual({ id: "", name: "Elara", age_markers: "female, adult", hair: "black, curly", garments: ["cloak"] });
  });

  it("gives other kinds the minimal payload", () => {
    expect(seededPayload("location", "Crypt", { fields: { setting: "cave" }, additionalDetails: "" })).toEqual({ id: "", name: "Crypt" });
  });
});

describe("what a generation sends", () => {
  const base: PromptInputs = { source: "freeform", cover: false, coverPrompt: "medium, the cover", templateEnabled: false, kindHasTemplate: true, templatePrompt: "female adult", visualReferencePrompt: "  a mug  " };
  it.each([
    { name: "freeform sends the trimmed reference prompt", change: {}, prompt: "a mug" },
    { name: "a blank freeform prompt sends none", change: { visualReferencePrompt: "  " }, prompt: null },
    { name: "the template, when on, sends the assembled prompt", change: { source: "template", templateEnabled: true }, prompt: "female adult" },
    { name: "the cover in bible mode sends the cover prompt", change: { cover: true, source: "bible", templateEnabled: true }, prompt: "medium, the cover" },
    { name: "structured sends nothing: the compiler writes it", change: { source: "structured", templateEnabled: true }, prompt: null },
  ] as const)("$name", ({ change, prompt }) => {
    expect(generationPrompt({ ...base, ...change })).toBe(prompt);
  });

  const size: SizeInputs = { sizeCapability: true, cover: false, bibleMode: false, coverSize: "auto", bible: null, sizePreset: "portrait", cinemaPreset: false, tier: "draft" };
  it.each([
    { name: "an asset's preset", change: {}, px: { width: 1024, height: 1536 } },
    { name: "a stored cinema preset renders as landscape for assets", change: { sizePreset: "cinema" }, px: { width: 1536, height: 1024 } },
    { name: "no size without the capability", change: { sizeCapability: false }, px: null },
    { name: "the cover's own size", change: { cover: true, coverSize: "plate" }, px: { width: 1024, height: 1280 } },
    { name: "the cover on auto follows the bible's aspect in bible mode", change: { cover: true, bibleMode: true, bible: { aspect: "poster" } }, px: { width: 1024, height: 1536 } },
    { name: "the cover on auto outside bible mode leaves it to the engine", change: { cover: true, bible: { aspect: "poster" } }, px: null },
  ] as const)("$name", ({ change, px }) => {
    expect(generationSize({ ...size, ...change })).toEqual(px);
  });

  it.each([
    { name: "chaining wins", change: { chaining: true }, hint: "Chained renders keep the starred image's size — the preset applies to renders from scratch." },
    { name: "auto with a loaded bible", change: {}, hint: "Auto follows the style bible's frame shape (Screen 16:9)." },
    { name: "auto before the bible loads", change: { bibleLoaded: false }, hint: "Auto follows the style bible's frame shape." },
    { name: "auto outside bible mode", change: { bibleMode: false }, hint: "Auto uses the engine's default size." },
    { name: "an explicit size", change: { coverSize: "square" }, hint: "Overrides the style bible's Screen 16:9 for this render only." },
    { name: "an explicit size before the bible loads", change: { coverSize: "square", bibleLoaded: false }, hint: null },
  ] as const)("cover size hint: $name", ({ change, hint }) => {
    expect(coverSizeHint({ bibleMode: true, bibleLoaded: true, aspect: "screen", coverSize: "auto", chaining: false, ...change })).toBe(hint);
  });

  it.each([
    { source: "structured", backend: "cloud", blocks: false, error: "Structured sheets render on Your ComfyUI." },
    { source: "structured", backend: "comfyui", blocks: true, error: "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto." },
    { source: "structured", backend: "comfyui", blocks: false, error: null },
    { source: "freeform", backend: "cloud", blocks: true, error: null },
  ] as const)("the error line for $source on $backend (blocking workflow $blocks)", ({ source, backend, blocks, error }) => {
    expect(structuredEngineError(source, backend, blocks)).toBe(error);
  });

  it.each([
    { input: { error: "Structured sheets render on Your ComfyUI.", inFlight: true, type: "character", empty: true }, title: "Structured sheets render on Your ComfyUI." },
    { input: { error: null, inFlight: true, type: "character", empty: true }, title: "Already generating — wait for it to finish" },
    { input: { error: null, inFlight: false, type: "location", empty: true }, title: "Generate first establishing shot" },
    { input: { error: null, inFlight: false, type: "item", empty: true }, title: "Generate first reference" },
    { input: { error: null, inFlight: false, type: "location", empty: false }, title: "Generate next pose" },
  ])("the send button says $title", ({ input, title }) => {
    expect(sendTitle(input)).toBe(title);
  });
});

describe("a structured preview's outcome", () => {
  const preview = (extra: Partial<PkPreview>): PkPreview => ({ compiled: null, error: null, problem: null, predictedHeightPct: 0, refs: [], ...extra });
  it.each([
    { name: "no preview yet", value: null, outcome: null },
    { name: "a compiled prompt", value: preview({ compiled: { prompt: "sheet", refs: [], width: 1, height: 1, steps: 1, guidance: 1, turbo: false, seed: null, warnings: [] } }), outcome: { kind: "prompt", prompt: "sheet" } },
    { name: "no style bible", value: preview({ problem: { type: "missingStyleBible" } }), outcome: { kind: "missingStyleBible" } },
    { name: "blocked wording", value: preview({ problem: { type: "lintBlocked" } }), outcome: { kind: "lintBlocked" } },
    { name: "anything else", value: preview({ problem: { type: "nothingSelected", field: "name" } }), outcome: { kind: "incomplete" } },
  ])("$name", ({ value, outcome }) => {
    expect(previewOutcome(value)).toEqual(outcome);
  });
});

describe("the project's images to pick from", () => {
  it("lists other versions' rendered images newest first under their asset, never the current version's", () => {
    const assets = [
      asset("elara", { versions: [version("e1", { name: "Elara", versionNumber: 1 }), version("e2", { name: "Elara", versionNumber: 2 })], currentVersionId: "e2" }),
      asset("mug", { versions: [version("m1", { name: "Mug" })], currentVersionId: "m1" }),
    ];
    const images = [
      image("old", "e1", { absolutePath: "/r/old.png", createdAt: "2024-01-01T00:00:00Z", label: "front" }),
      image("new", "e1", { absolutePath: "/r/new.png", createdAt: "2024-01-01T00:00:00Z", renderedAt: "2024-02-01T00:00:00Z" }),
      image("mine", "e2", { absolutePath: "/r/mine.png" }),
      image("failed", "m1", { status: "error", absolutePath: "/r/f.png" }),
      image("nopath", "m1"),
      image("mug", "m1", { absolutePath: "/r/mug.png" }),
    ];
    const picked = referenceImagesOf(assets, images, "e2", () => null);
    expect(picked.map((entry) => [entry.id, entry.group, entry.label])).toEqual([
      ["new", "Elara", "Elara · v1 · reference"],
      ["old", "Elara", "Elara · v1 · front"],
      ["mug", "Mug", "Mug · v1 · reference"],
    ]);
  });

  it("names a shot by its document without extension, or by its place when untitled", () => {
    expect([shotTitle("Chapter 1.md", { title: "" }, 3), shotTitle("notes", { title: "The fall" }, 1)]).toEqual(["Chapter 1 · Shot 3", "notes · The fall"]);
  });

  it("groups consecutive images of one group only", () => {
    const entry = (id: string, group: string): ProjectImage => ({ id, group, label: id, absolutePath: "", src: null, thumbSrc: null });
    expect(groupImages([entry("a", "X"), entry("b", "X"), entry("c", "Y"), entry("d", "X")]).map((group) => [group.title, group.images.map((i) => i.id)])).toEqual([
      ["X", ["a", "b"]],
      ["Y", ["c"]],
      ["X", ["d"]],
    ]);
  });
});

describe("a version's sheet in the history", () => {
  const rendered = Array.from({ length: 8 }, (_, n) => image(`i${n}`, "v1", { createdAt: `2024-01-0${n + 1}T00:00:00Z`, starred: n === 2 }));
  it.each([
    { withAdd: false, recent: ["i7", "i6", "i5", "i4", "i3", "i1"] },
    { withAdd: true, recent: ["i7", "i6", "i5", "i4", "i3"] },
  ])("keeps the starred image apart and shows the newest others (add button $withAdd)", ({ withAdd, recent }) => {
    const sheet = versionSheet([...rendered, image("busy", "v1", { status: "generating", createdAt: "2025-01-01T00:00:00Z" })], withAdd);
    expect([sheet.starred?.id, sheet.recent.map((i) => i.id)]).toEqual(["i2", recent]);
  });
});
