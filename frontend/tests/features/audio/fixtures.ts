// Small builders of speech records: each test states only the fields it is about.
import type { AudioFile, Speaker } from "../../../src/bindings/types";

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

