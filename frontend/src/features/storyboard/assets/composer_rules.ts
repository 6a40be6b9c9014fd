// The asset composer's rules as plain functions: what kind of asset this is for forms,
// whether it is the cover, which prompt sources it offers and which it opens in, how a
// switch between sources seeds the next one, and what a generation sends.
import type { AssetCategory, ComfyQuality, StyleBible } from "../../../bindings/types";
import { templateFor } from "../asset_templates";
import { COVER_SIZES, presetSize, type CoverSize, type PixelSize, type SizePreset } from "../generation/output_sizes";
import { hasValues, withoutBlankListEntries, type Payload } from "../forms/payload_rules";
import type { ViewAsset } from "./view_assets";

export type PromptSource = "bible" | "freeform" | "template" | "structured";

export const PROMPT_SOURCES: ReadonlyArray<{ id: PromptSource; label: string; title: string }> = [
  { id: "bible", label: "Style bible", title: "The prompt opens with the project's medium, palette, light and line, then says what is on the cover." },
  { id: "freeform", label: "Freeform", title: "Write the prompt yourself." },
  { id: "template", label: "Template", title: "Fill in the guided fields; the prompt is assembled from them." },
  { id: "structured", label: "Structured", title: "Describe the asset once, in typed fields. The sheet prompt is compiled from it — and so is every shot that uses it." },
];

type Filed = Pick<ViewAsset, "type" | "categoryId">;
type Sections = readonly Pick<AssetCategory, "id" | "baseKind" | "isBuiltin" | "label">[];

/** A filed asset takes its section's kind ("style" for user sections); otherwise its own type. */
export function assetKind(asset: Filed, sections: Sections): string {
  const section = sections.find((candidate) => candidate.id === asset.categoryId);
  if (section !== undefined) return section.baseKind ?? "style";
  return asset.type;
}

function homeSection(asset: Filed, sections: Sections) {
  return sections.find((candidate) => candidate.id === asset.categoryId) ?? sections.find((candidate) => candidate.isBuiltin && candidate.baseKind === asset.type) ?? null;
}

export function isCoverAsset(asset: Filed, sections: Sections): boolean {
  const section = homeSection(asset, sections);
  return section !== null && section.isBuiltin && section.baseKind === "style";
}

export function categoryLabel(asset: Filed, sections: Sections): string {
  const section = sections.find((candidate) => candidate.id === asset.categoryId);
  if (section !== undefined) return section.label;
  return { character: "Character", location: "Location", item: "Item", style: "Style" }[asset.type];
}

export function kindHasTemplate(kind: string): boolean {
  return templateFor(kind) !== null;
}

/** The prompt kit's form for the kind, or null when the kind has none. */
export function structuredSectionId(kind: string): "Character" | "Location" | null {
  if (kind === "character") return "Character";
  if (kind === "location") return "Location";
  return null;
}

export function offeredSources(kind: string, cover: boolean): PromptSource[] {
  return PROMPT_SOURCES.map((source) => source.id).filter(
    (id) => (id === "bible" ? cover : id === "template" ? kindHasTemplate(kind) : id === "structured" ? structuredSectionId(kind) !== null : true),
  );
}

export function defaultSource(cover: boolean): PromptSource {
  return cover ? "bible" : "freeform";
}

/** Where a freshly opened asset starts, once its structured payload is known. */
export function openingSource(kind: string, cover: boolean, templateEnabled: boolean, payload: Payload): PromptSource {
  if (structuredSectionId(kind) !== null && hasValues(payload)) return "structured";
  if (templateEnabled && kindHasTemplate(kind)) return "template";
  return defaultSource(cover);
}

export interface TemplateState {
  fields: Record<string, string>;
  additionalDetails: string;
}

export const EMPTY_TEMPLATE_STATE: TemplateState = { fields: {}, additionalDetails: "" };

/** A version's stored template fields; anything unreadable reads as an empty form. */
export function parseTemplateState(text: string | null | undefined): TemplateState {
  if (text === null || text === undefined || text === "") return EMPTY_TEMPLATE_STATE;
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) return EMPTY_TEMPLATE_STATE;
    const record = value as { fields?: unknown; additionalDetails?: unknown };
    const fields: Record<string, string> = {};
    if (typeof record.fields === "object" && record.fields !== null)
      for (const [key, own] of Object.entries(record.fields)) if (typeof own === "string") fields[key] = own;
    return { fields, additionalDetails: typeof record.additionalDetails === "string" ? record.additionalDetails : "" };
  } catch {
    return EMPTY_TEMPLATE_STATE;
  }
}

export function templateStateJson(state: TemplateState): string {
  return JSON.stringify({ fields: state.fields, additionalDetails: state.additionalDetails });
}

export function templateIsBlank(state: TemplateState): boolean {
  return state.additionalDetails.trim() === "" && Object.values(state.fields).every((value) => value.trim() === "");
}

/** What the prompt kit reads as "not structured yet": no id and the asset's name. */
export function minimalPayload(name: string): Payload {
  return { id: "", name };
}

/** A stored payload text as a payload; empty, unreadable or empty-object texts give the minimal one. */
export function loadedPayload(text: string, name: string): Payload {
  if (text.trim() === "") return minimalPayload(name);
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value) || Object.keys(value).length === 0) return minimalPayload(name);
    return value as Payload;
  } catch {
    return minimalPayload(name);
  }
}

/** The payload as it is saved: blank list entries never reach the prompt kit. */
export function payloadText(payload: Payload): string {
  return JSON.stringify(withoutBlankListEntries(payload));
}

const joined = (...parts: Array<string | undefined>): string =>
  parts
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(", ");

/** A character's structured form, started from what its template already says. */
export function seededPayload(kind: string, name: string, template: TemplateState): Payload {
  if (kind !== "character") return minimalPayload(name);
  const fields = template.fields;
  const payload: Payload = { ...minimalPayload(name) };
  const ageMarkers = joined(fields.sex, fields.age);
  if (ageMarkers !== "") payload.age_markers = ageMarkers;
  const build = (fields.build ?? "").trim();
  if (build !== "") payload.build = build;
  const hair = joined(fields.hair_color, fields.hair_length, fields.hair_texture);
  if (hair !== "") payload.hair = hair;
  const garment = (fields.primary_garment ?? "").trim();
  if (garment !== "") payload.garments = [garment];
  return payload;
}

export interface PromptInputs {
  source: PromptSource;
  cover: boolean;
  coverPrompt: string;
  templateEnabled: boolean;
  kindHasTemplate: boolean;
  templatePrompt: string;
  visualReferencePrompt: string;
}

/** The prompt a generation sends; null when the native side composes it or there is none. */
export function generationPrompt(inputs: PromptInputs): string | null {
  if (inputs.source === "structured") return null;
  const text = inputs.cover && inputs.source === "bible" ? inputs.coverPrompt : inputs.templateEnabled && inputs.kindHasTemplate ? inputs.templatePrompt : inputs.visualReferencePrompt;
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

export interface SizeInputs {
  sizeCapability: boolean;
  cover: boolean;
  bibleMode: boolean;
  coverSize: CoverSize;
  bible: Pick<StyleBible, "aspect"> | null;
  sizePreset: SizePreset;
  cinemaPreset: boolean;
  tier: ComfyQuality;
}

export function coverSizeOf(id: string): PixelSize | null {
  return COVER_SIZES.find((size) => size.id === id)?.size ?? null;
}

export function aspectLabel(aspect: string): string {
  return COVER_SIZES.find((size) => size.id === aspect)?.label ?? aspect;
}

/** The pixel size a generation asks for; null leaves it to the engine (or the compiler). */
export function generationSize(inputs: SizeInputs): PixelSize | null {
  if (!inputs.sizeCapability) return null;
  if (!inputs.cover) return presetSize(inputs.sizePreset, inputs.cinemaPreset, inputs.tier);
  if (inputs.coverSize !== "auto") return coverSizeOf(inputs.coverSize);
  return inputs.bibleMode && inputs.bible !== null ? coverSizeOf(inputs.bible.aspect) : null;
}

export interface CoverSizeHintInputs {
  bibleMode: boolean;
  bibleLoaded: boolean;
  aspect: string;
  coverSize: CoverSize;
  chaining: boolean;
}

export const CHAINING_SIZE_NOTE = "Chained renders keep the starred image's size — the preset applies to renders from scratch.";

export function autoCoverTitle({ bibleMode, bibleLoaded, aspect }: Pick<CoverSizeHintInputs, "bibleMode" | "bibleLoaded" | "aspect">): string {
  return bibleMode && bibleLoaded ? `Follows the style bible: ${aspectLabel(aspect)}` : "Follows the style bible's frame shape";
}

export function coverSizeHint({ bibleMode, bibleLoaded, aspect, coverSize, chaining }: CoverSizeHintInputs): string | null {
  if (chaining) return CHAINING_SIZE_NOTE;
  if (coverSize === "auto") {
    if (!bibleMode) return "Auto uses the engine's default size.";
    return bibleLoaded ? `Auto follows the style bible's frame shape (${aspectLabel(aspect)}).` : "Auto follows the style bible's frame shape.";
  }
  return bibleLoaded ? `Overrides the style bible's ${aspectLabel(aspect)} for this render only.` : null;
}

/** What keeps a structured sheet from rendering on this engine, in words; null when nothing. */
export function structuredEngineError(source: PromptSource, backend: string, workflowBlocks: boolean): string | null {
  if (source !== "structured") return null;
  if (backend !== "comfyui") return "Structured sheets render on Your ComfyUI.";
  return workflowBlocks ? "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto." : null;
}

export function sendTitle({ error, inFlight, type, empty }: { error: string | null; inFlight: boolean; type: string; empty: boolean }): string {
  if (error !== null) return error;
  if (inFlight) return "Already generating — wait for it to finish";
  if (empty) return type === "location" ? "Generate first establishing shot" : "Generate first reference";
  return "Generate next pose";
}

export function seedUnlockedHint(backend: string): string {
  return backend === "comfyui" ? "Unlocked. Every generation rolls a fresh seed — ComfyUI never inherits one." : "Unlocked. Img2img reuses the starred source's seed; text2img is random per call.";
}

export function versionLabelPlaceholder(type: string): string {
  if (type === "character") return "e.g. child, teen, adult";
  if (type === "location") return "e.g. day, night, ruined";
  if (type === "item") return "e.g. level 1 sword, +1, broken";
  return "e.g. v1, refined";
}
