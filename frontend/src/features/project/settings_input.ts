// What a settings save sends. Every save sends every key, built from the settings it
// starts from, so a view never loses a field it does not edit: an empty text or a
// zero word count becomes null, an unset switch its default, an unset width "medium".
import type { ProjectSettings, SaveProjectSettingsInput } from "../../bindings/types";
import { DEFAULT_PAGE_WIDTH } from "../document_views/page_widths";
import { ENABLE_TTS_DEFAULT } from "./project_types";

/** The editable part of a settings row; a view's draft has the same keys. */
export type SettingsDraft = Partial<Omit<ProjectSettings, "project_id" | "created_at" | "updated_at">>;

function text(value: string | null | undefined): string | null {
  return value === undefined || value === null || value === "" ? null : value;
}

function numberOrNull(value: number | null | undefined): number | null {
  return value === undefined || value === null ? null : value;
}

export function saveInputFrom(projectId: string, draft: SettingsDraft | null): SaveProjectSettingsInput {
  const d = draft ?? {};
  return {
    projectId,
    description: text(d.description),
    genre: text(d.genre),
    targetWordCount: d.target_word_count === undefined || d.target_word_count === null || d.target_word_count === 0 ? null : d.target_word_count,
    projectType: text(d.project_type),
    template: text(d.template),
    aiModel: text(d.ai_model),
    aiStyle: text(d.ai_style),
    enableAutoSuggestions: d.enable_auto_suggestions ?? true,
    enableTts: d.enable_tts ?? ENABLE_TTS_DEFAULT,
    enableImageGen: d.enable_image_gen ?? false,
    enableAudioEnhancement: d.enable_audio_enhancement ?? true,
    editorPageWidth: text(d.editor_page_width) ?? DEFAULT_PAGE_WIDTH,
    imageDefaultPositive: text(d.image_default_positive),
    imageDefaultNegative: text(d.image_default_negative),
    imageDefaultAspectRatio: text(d.image_default_aspect_ratio),
    imageDefaultCfgScale: numberOrNull(d.image_default_cfg_scale),
    imageDefaultSteps: numberOrNull(d.image_default_steps),
    imageDefaultStyle: text(d.image_default_style),
  };
}

/** Shown under a target word count that cannot be read; the settings are not saved with it. */
export const UNREADABLE_WORD_COUNT = "Enter the target word count as a whole number, such as 80000.";

/**
 * A typed word count: digits (grouping allowed) give the number, a blank field no count
 * (null); anything else cannot be read (undefined), and is never taken for "no count".
 */
export function parseWordCount(typed: string): number | null | undefined {
  const digits = typed.replace(/[\s,.\u00a0\u202f]/g, "");
  if (digits === "") return null;
  if (!/^\d+$/.test(digits)) return undefined;
  const value = Number.parseInt(digits, 10);
  return Number.isSafeInteger(value) ? value : undefined;
}

/** The value with a capital first letter, or "—" when there is none. */
export function capitalisedOrDash(value: string | null | undefined): string {
  if (value === undefined || value === null || value === "") return "—";
  return value.charAt(0).toUpperCase() + value.slice(1);
}
