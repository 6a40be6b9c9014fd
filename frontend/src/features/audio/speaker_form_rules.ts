// The speaker form's values, the voices it offers and the inputs it sends, apart from
// React so they can be tested as tables.
import type { SaveSpeakerInput, Speaker } from "../../bindings/types";
import { CODEC_MIN_RAM_GB } from "../gpu/memory_state";
import { FINE_TUNED_CATALOGUE, fineTunedVoiceId, voicesByGroup } from "./voice_catalogue";

export const CLONE_VOICE = "__clone__";
const FINE_TUNED_PREFIX = "ft:";

export type VoiceKind = "none" | "clone" | "fine-tuned" | "built-in" | "other";

/** What kind of voice a value names; a built-in voice counts only when it is installed here. */
export function voiceKind(voice: string, installed: readonly string[]): VoiceKind {
  if (voice === "") return "none";
  if (voice === CLONE_VOICE) return "clone";
  if (voice.startsWith(FINE_TUNED_PREFIX)) return "fine-tuned";
  return installed.includes(voice) ? "built-in" : "other";
}

export const REVERB_PRESETS = [
  { value: "none", label: "Off" },
  { value: "smallRoom", label: "Small Room" },
  { value: "mediumRoom", label: "Medium Room" },
  { value: "largeRoom", label: "Large Room" },
  { value: "cathedral", label: "Cathedral" },
  { value: "plate", label: "Plate" },
] as const;

export interface SpeakerFormValues {
  name: string;
  color: string;
  voice: string;
  /** "" while no second voice is mixed in. */
  mixVoice: string;
  mixRatio: number;
  exaggeration: number;
  cfgWeight: number;
  speed: number;
  /** The reference clip: a saved clip's file name or a chosen file's path; "" for none. */
  refAudioPath: string;
  clipName: string;
  fxReverbPreset: string;
  fxReverbMix: number;
  fxPresenceDb: number;
  fxNormalize: boolean;
  fxTrimSilence: boolean;
}

/** A colour of pleasant saturation and lightness, as "#" and six lower-case hex digits. */
export function randomSpeakerColor(random: () => number = Math.random): string {
  const pick = (low: number, count: number) => low + Math.floor(random() * count);
  return hslToHex(pick(0, 360), pick(50, 20), pick(40, 15));
}

export function hslToHex(hue: number, saturation: number, lightness: number): string {
  const s = saturation / 100;
  const l = lightness / 100;
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + hue / 30) % 12;
    const value = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(value * 255)
      .toString(16)
      .padStart(2, "0");
  };
  return `#${channel(0)}${channel(8)}${channel(4)}`;
}

/** The form of a stored speaker, or of a new one with the defaults. */
export function formValues(speaker: Speaker | null, random: () => number = Math.random): SpeakerFormValues {
  return {
    name: speaker?.name ?? "",
    color: speaker?.color ?? randomSpeakerColor(random),
    voice: speaker?.voice ?? "",
    mixVoice: speaker?.mixVoice ?? "",
    mixRatio: speaker?.mixRatio ?? 0.5,
    exaggeration: speaker?.exaggeration ?? 0.5,
    cfgWeight: speaker?.cfgWeight ?? 0.5,
    speed: speaker?.speed ?? 1,
    refAudioPath: speaker?.refAudioPath ?? "",
    clipName: "",
    fxReverbPreset: speaker?.fxReverbPreset ?? "none",
    fxReverbMix: speaker?.fxReverbMix ?? 12,
    fxPresenceDb: speaker?.fxPresenceDb ?? 3,
    fxNormalize: speaker?.fxNormalize ?? true,
    fxTrimSilence: speaker?.fxTrimSilence ?? true,
  };
}

/** Whether the form differs from the stored speaker; a stored speaker without a preset counts as "mediumRoom". */
export function formChanged(speaker: Speaker, values: SpeakerFormValues): boolean {
  const stored = { ...formValues(speaker, () => 0), fxReverbPreset: speaker.fxReverbPreset ?? "mediumRoom", clipName: values.clipName };
  if (speaker.color === undefined || speaker.color === null) stored.color = values.color;
  return (Object.keys(stored) as Array<keyof SpeakerFormValues>).some((key) => stored[key] !== values[key]);
}

/** The input a save sends; what does not apply is left empty (null), which the native side reads as absent. */
export function saveInput(projectId: string, speakerId: string | null, values: SpeakerFormValues): SaveSpeakerInput {
  const name = values.name.trim();
  const mixing = values.mixVoice !== "";
  return {
    projectId,
    id: speakerId,
    name: name === "" ? "Untitled" : name,
    voice: values.voice === "" ? null : values.voice,
    exaggeration: values.exaggeration,
    cfgWeight: values.cfgWeight,
    mixVoice: mixing ? values.mixVoice : null,
    mixRatio: mixing ? values.mixRatio : null,
    speed: values.speed,
    color: values.color,
    refAudioPath: values.voice === CLONE_VOICE && values.refAudioPath !== "" ? values.refAudioPath : null,
    fxReverbPreset: values.fxReverbPreset,
    fxReverbMix: values.fxReverbMix,
    fxPresenceDb: values.fxPresenceDb,
    fxNormalize: values.fxNormalize,
    fxTrimSilence: values.fxTrimSilence,
  };
}

export interface VoiceOption {
  value: string;
  label: string;
  disabled: boolean;
}

export interface VoiceOptionGroup {
  label: string;
  options: VoiceOption[];
}

export type CloningAccess = "allowed" | "blocked-by-ram" | "unavailable";

/** The voice picker's groups after "None": voice cloning first, then the installed built-in voices. */
export function voiceOptionGroups(installed: readonly string[], cloning: CloningAccess): VoiceOptionGroup[] {
  const groups: VoiceOptionGroup[] = [];
  if (cloning !== "unavailable") {
    const blocked = cloning === "blocked-by-ram";
    const suffix = blocked ? ` (needs ${CODEC_MIN_RAM_GB} GB RAM)` : "";
    groups.push({
      label: "Voice Cloning",
      options: [
        { value: CLONE_VOICE, label: `Clone Voice${suffix}`, disabled: blocked },
        ...FINE_TUNED_CATALOGUE.map((voice) => ({ value: fineTunedVoiceId(voice.name), label: `${voice.label}${suffix}`, disabled: blocked })),
      ],
    });
  }
  for (const { group, voices } of voicesByGroup(installed)) {
    groups.push({ label: group, options: voices.map((voice) => ({ value: voice.id, label: voice.label, disabled: false })) });
  }
  return groups;
}

/** The built-in voices a remix may blend in. */
export function remixOptionGroups(installed: readonly string[]): VoiceOptionGroup[] {
  return voiceOptionGroups(installed, "unavailable");
}

export const mixLabel = (ratio: number) => `Mix: ${Math.round((1 - ratio) * 100)}/${Math.round(ratio * 100)}`;
export const speedLabel = (speed: number) => `Speed: ${speed.toFixed(1)}x`;
export const presenceLabel = (db: number) => (db === 0 ? "Presence: Off" : `Presence: +${db.toFixed(1)} dB`);

/** The effects as the built-in voices' preview takes them. */
export function previewEffects(values: SpeakerFormValues): string {
  return JSON.stringify({
    reverbPreset: values.fxReverbPreset,
    reverbMix: values.fxReverbMix,
    presenceDb: values.fxPresenceDb,
    normalize: values.fxNormalize,
    trimSilence: values.fxTrimSilence,
  });
}

/** The effects applied to a cloned voice's preview, speed included, since that engine has none. */
export function clonePreviewEffects(values: SpeakerFormValues): string {
  return JSON.stringify({
    speed: values.speed,
    reverbPreset: values.fxReverbPreset,
    reverbMix: values.fxReverbMix,
    presenceDb: values.fxPresenceDb,
    normalize: values.fxNormalize,
    trimSilence: values.fxTrimSilence,
  });
}

/** A reference clip stored in the voices folder is named by its bare file name. */
export const isBareFileName = (path: string) => path !== "" && !path.includes("/") && !path.includes("\\");

/** The clip name offered for a chosen file: its name without ".wav", or "voice". */
export function clipNameOf(path: string): string {
  const base = path.split(/[/\\]/).pop() ?? "";
  const name = base.replace(/\.wav$/i, "");
  return name === "" ? "voice" : name;
}
