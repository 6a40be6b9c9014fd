// The built-in voices of the first speech engine and the fine-tuned voices of the
// voice-cloning engine, with the orderings every voice picker shares.

export type VoiceGroup = "American Female" | "American Male" | "British Female" | "British Male";

export const VOICE_GROUPS: readonly VoiceGroup[] = ["American Female", "American Male", "British Female", "British Male"];

export interface CatalogueVoice {
  id: string;
  label: string;
  group: VoiceGroup;
  grade: "A" | "B" | "C" | "D" | "F";
  /** Order within the group, 1 first. */
  rank: number;
}

const voice = (id: string, label: string, group: VoiceGroup, grade: CatalogueVoice["grade"], rank: number): CatalogueVoice => ({
  id,
  label,
  group,
  grade,
  rank,
});

export const VOICE_CATALOGUE: readonly CatalogueVoice[] = [
  voice("af_heart", "Thalia", "American Female", "A", 1),
  voice("af_bella", "Athena", "American Female", "A", 2),
  voice("af_nicole", "Selene", "American Female", "B", 3),
  voice("af_aoede", "Calypso", "American Female", "C", 4),
  voice("af_kore", "Nyx", "American Female", "C", 5),
  voice("af_sarah", "Nemesis", "American Female", "C", 6),
  voice("af_alloy", "Psyche", "American Female", "C", 7),
  voice("af_nova", "Hestia", "American Female", "C", 8),
  voice("af_sky", "Iris", "American Female", "C", 9),
  voice("af_jessica", "Pandora", "American Female", "D", 10),
  voice("af_river", "Medusa", "American Female", "D", 11),
  voice("am_michael", "Morpheus", "American Male", "C", 1),
  voice("am_fenrir", "Prometheus", "American Male", "C", 2),
  voice("am_puck", "Hermes", "American Male", "C", 3),
  voice("am_echo", "Daedalus", "American Male", "D", 4),
  voice("am_eric", "Sisyphus", "American Male", "D", 5),
  voice("am_liam", "Hephaestus", "American Male", "D", 6),
  voice("am_onyx", "Hades", "American Male", "D", 7),
  voice("am_santa", "Homer", "American Male", "D", 8),
  voice("am_adam", "Ares", "American Male", "F", 9),
  voice("bf_emma", "Circe", "British Female", "B", 1),
  voice("bf_isabella", "Ariadne", "British Female", "C", 2),
  voice("bf_alice", "Sphinx", "British Female", "D", 3),
  voice("bf_lily", "Persephone", "British Female", "D", 4),
  voice("bm_george", "Odysseus", "British Male", "C", 1),
  voice("bm_fable", "Orpheus", "British Male", "C", 2),
  voice("bm_daniel", "Atlas", "British Male", "D", 3),
  voice("bm_lewis", "Icarus", "British Male", "D", 4),
];

/** The catalogue's label of a voice; a voice outside the catalogue is named by its id. */
export function voiceLabel(id: string): string {
  return VOICE_CATALOGUE.find((entry) => entry.id === id)?.label ?? id;
}

export interface VoiceGroupVoices {
  group: VoiceGroup;
  voices: CatalogueVoice[];
}

/**
 * The catalogue by group in group order, each sorted by rank. With `installed`, only those
 * voices are kept and a group left empty is dropped; ids outside the catalogue are never offered.
 */
export function voicesByGroup(installed?: readonly string[]): VoiceGroupVoices[] {
  const keep = installed === undefined ? () => true : (entry: CatalogueVoice) => installed.includes(entry.id);
  return VOICE_GROUPS.map((group) => ({
    group,
    voices: VOICE_CATALOGUE.filter((entry) => entry.group === group && keep(entry)).sort((a, b) => a.rank - b.rank),
  })).filter((entry) => entry.voices.length > 0);
}

export interface FineTunedCatalogueVoice {
  name: string;
  label: string;
  modelBytes: number;
  conditioningBytes: number;
}

export const FINE_TUNED_CATALOGUE: readonly FineTunedCatalogueVoice[] = [
  {
    name: "malibu",
    label: "Malibu",
    modelBytes: 2990000000,
    conditioningBytes: 165000,
  },
];

/** The voice value a speaker or a speech service uses for a fine-tuned voice. */
export function fineTunedVoiceId(name: string): string {
  return `ft:${name}`;
}

/** The passages a voice preview reads; one is picked at random for every preview. */
export const PREVIEW_TEXTS: readonly string[] = [
  "The cathedral stood at the edge of the city, its spires catching the last of the evening light. She had walked past it hundreds of times without stopping. Tonight was different.",
  "\"I'm not asking you to forgive me,\" he said quietly. \"I'm asking you to remember who I was before all of this.\"",
  "The footsteps stopped. She held her breath, pressing her back against the cold stone wall. Somewhere above her, the door creaked open.",
  "He would read to her every evening that summer, his voice low and unhurried, filling the space between the open window and the last light of the day.",
];

export function randomPreviewText(random: () => number = Math.random): string {
  return PREVIEW_TEXTS[Math.floor(random() * PREVIEW_TEXTS.length)] ?? PREVIEW_TEXTS[0] ?? "";
}
