// Small builders of speech records: each test states only the fields it is about.
import type { AudioFile, SaveSpeakerInput, Speaker } from "../../../src/bindings/types";

export function speaker(id: string, fields: Partial<Speaker> = {}): Speaker {
  return { id, projectId: "p1", name: `Speaker ${id}`, createdAt: "2026-01-01T00:00:00Z", updatedAt: "2026-01-01T00:00:00Z", ...fields };
}

export function audioFile(id: string, fields: Partial<AudioFile> = {}): AudioFile {
  return {
    id,
    projectId: "p1",
    speakerId: "s1",
    promptText: "Hello",
    filePath: `/audio/${id}.wav`,
    fileSize: 100,
    format: "wav",
    createdAt: "2026-01-01T00:00:00Z",
    ...fields,
  };
}


/** What saving a new built-in speaker Nora of p1 sends: the default voice settings, no mix, no clone. */
export function saveSpeakerInput(fields: Partial<SaveSpeakerInput> = {}): SaveSpeakerInput {
  return {
    projectId: "p1",
    id: null,
    name: "Nora",
    voice: "af_heart",
    exaggeration: 0.5,
    cfgWeight: 0.5,
    mixVoice: null,
    mixRatio: null,
    speed: 1,
    color: "#aa3344",
    refAudioPath: null,
    fxReverbPreset: "none",
    fxReverbMix: 12,
    fxPresenceDb: 3,
    fxNormalize: true,
    fxTrimSilence: true,
    ...fields,
  };
}
