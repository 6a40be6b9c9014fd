// The open project's speakers and generated audio files, the selected speaker and the
// state of a generation, for the audio panel, the audio editor and the storyboard.
import {
  deleteAudioFile,
  deleteSpeaker,
  listAllAudioFiles,
  listSpeakers,
  saveSpeaker,
  zarozavGenerate,
} from "../../bindings/commands";
import type { Result } from "../../bindings/commands";
import type { AudioFile, SaveSpeakerInput, Speaker } from "../../bindings/types";
import { EventEmitter, type Handler } from "../../ipc/event_emitter";
import { thrownFailure } from "../../ipc/command_failure";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { failureOf, userMessage } from "../shell/error_sentences";

export const NO_PROJECT_OR_SPEAKER = "No project or speaker selected";
export const NO_VOICE_CONFIGURED = "No voice configured for this speaker";

export interface SpeakerEvents {
  "speakers:changed": { speakers: Speaker[] };
  "audio-files:changed": { audioFiles: AudioFile[] };
  "speaker:selected": { speakerId: string | null };
  "generating:changed": { generating: boolean };
  "error:changed": { error: string | null };
}

export interface SpeakerSnapshot {
  projectId: string | null;
  speakers: Speaker[];
  audioFiles: AudioFile[];
  selectedSpeakerId: string | null;
  generating: boolean;
  error: string | null;
}

export interface GenerateSettings {
  voice?: string | null;
  mixVoice?: string | null;
  mixRatio?: number | null;
  speed?: number | null;
}

const EMPTY: SpeakerSnapshot = {
  projectId: null,
  speakers: [],
  audioFiles: [],
  selectedSpeakerId: null,
  generating: false,
  error: null,
};

// Thrown for a command whose project is no longer the open one: the caller's answer no
// longer matters and the service's state stays as it is.
export class StaleProject extends Error {
  constructor() {
    super("The project changed before the answer arrived");
  }
}

/** Views follow the snapshot; the named events tell which of its parts changed. */
export class SpeakerService extends SnapshotStore<SpeakerSnapshot> {
  readonly #events = new EventEmitter<SpeakerEvents>("SpeakerService");

  constructor() {
    super("SpeakerService", () => EMPTY);
  }

  on<K extends keyof SpeakerEvents>(event: K, handler: Handler<SpeakerEvents[K]>): () => void {
    return this.#events.on(event, handler);
  }

  once<K extends keyof SpeakerEvents>(event: K, handler: Handler<SpeakerEvents[K]>): () => void {
    return this.#events.once(event, handler);
  }

  off<K extends keyof SpeakerEvents>(event: K, handler: Handler<SpeakerEvents[K]>): void {
    this.#events.off(event, handler);
  }

  getProjectId = (): string | null => this.state.projectId;
  getSpeakers = (): Speaker[] => this.state.speakers;
  getAudioFiles = (): AudioFile[] => this.state.audioFiles;
  getSelectedSpeakerId = (): string | null => this.state.selectedSpeakerId;
  getSelectedSpeaker = (): Speaker | null => this.state.speakers.find((s) => s.id === this.state.selectedSpeakerId) ?? null;
  isGenerating = (): boolean => this.state.generating;
  getError = (): string | null => this.state.error;

  /** Follows the open project; rejects with the failure of the first load (also kept as the error). */
  async setProject(projectId: string): Promise<void> {
    if (projectId === this.state.projectId) return;
    this.#update({ ...EMPTY, projectId });
    try {
      await this.#guard(projectId, async () => {
        const [speakers, audioFiles] = await Promise.all([this.#call(projectId, listSpeakers(projectId)), this.#call(projectId, listAllAudioFiles(projectId))]);
        this.#update({ speakers, audioFiles });
      });
    } catch (error) {
      // A load overtaken by another project is simply dropped.
      if (!(error instanceof StaleProject)) throw error;
    }
  }

  selectSpeaker(speakerId: string | null): void {
    this.#update({ selectedSpeakerId: speakerId });
  }

  async refreshSpeakers(): Promise<void> {
    const projectId = this.#requireProject();
    await this.#guard(projectId, async () => {
      this.#update({ speakers: await this.#call(projectId, listSpeakers(projectId)) });
    });
  }

  /** Saves and returns the speaker; a speaker with the same id is replaced, a new one appended. */
  async saveSpeaker(input: SaveSpeakerInput): Promise<Speaker> {
    return this.#guard(input.projectId, async () => {
      const saved = await this.#call(input.projectId, saveSpeaker(input));
      const speakers = this.state.speakers;
      const replaced = speakers.some((s) => s.id === saved.id);
      this.#update({ speakers: replaced ? speakers.map((s) => (s.id === saved.id ? saved : s)) : [...speakers, saved] });
      return saved;
    });
  }

  async deleteSpeaker(speakerId: string): Promise<void> {
    const projectId = this.#requireProject();
    await this.#guard(projectId, async () => {
      await this.#call(projectId, deleteSpeaker(projectId, speakerId));
      this.#update({
        speakers: this.state.speakers.filter((s) => s.id !== speakerId),
        selectedSpeakerId: this.state.selectedSpeakerId === speakerId ? null : this.state.selectedSpeakerId,
      });
    });
  }

  async deleteAudioFile(audioFileId: string): Promise<void> {
    const projectId = this.#requireProject();
    await this.#guard(projectId, async () => {
      await this.#call(projectId, deleteAudioFile(projectId, audioFileId));
      this.#update({ audioFiles: this.state.audioFiles.filter((file) => file.id !== audioFileId) });
    });
  }

  /** Generates the text with the selected speaker and puts the new file first. */
  async generateAndSave(text: string, settings: GenerateSettings): Promise<AudioFile> {
    const { projectId, selectedSpeakerId: speakerId } = this.state;
    if (projectId === null || speakerId === null) this.#fail(NO_PROJECT_OR_SPEAKER);
    const voice = settings.voice ?? null;
    if (voice === null || voice === "") this.#fail(NO_VOICE_CONFIGURED);
    this.#update({ generating: true });
    try {
      return await this.#guard(projectId, async () => {
        const file = await this.#call(
          projectId,
          zarozavGenerate(projectId, speakerId, text, voice, settings.mixVoice ?? null, settings.mixRatio ?? null, settings.speed ?? 1),
        );
        this.#update({ audioFiles: [file, ...this.state.audioFiles] });
        return file;
      });
    } finally {
      this.#update({ generating: false });
    }
  }

  /** Forgets the project and everything loaded for it. */
  reset(): void {
    this.#update(EMPTY);
  }

  #requireProject(): string {
    const projectId = this.state.projectId;
    if (projectId === null) this.#fail(NO_PROJECT_OR_SPEAKER);
    return projectId;
  }

  // The service's own sentences are shown as they are; they need no translation.
  #fail(sentence: string): never {
    this.#update({ error: sentence });
    throw new Error(sentence);
  }

  async #call<T>(projectId: string, pending: Promise<Result<T>>): Promise<T> {
    const result = await pending;
    if (projectId !== this.state.projectId) throw new StaleProject();
    if (result.status === "error") throw thrownFailure(result);
    return result.data;
  }

  // Clears the previous error, keeps the sentence of a failure for the project it
  // belongs to, and passes the failure on.
  async #guard<T>(projectId: string, body: () => Promise<T>): Promise<T> {
    if (projectId === this.state.projectId) this.#update({ error: null });
    try {
      return await body();
    } catch (error) {
      if (!(error instanceof StaleProject) && projectId === this.state.projectId) this.#update({ error: userMessage(error) });
      throw error instanceof StaleProject ? error : thrownFailure(failureOf(error));
    }
  }

  #update(change: Partial<SpeakerSnapshot>): void {
    const previous = this.state;
    const next = { ...previous, ...change };
    const keys = Object.keys(next) as Array<keyof SpeakerSnapshot>;
    if (keys.every((key) => next[key] === previous[key])) return;
    this.publish(next);
    for (const key of Object.keys(EVENT_OF) as Array<keyof typeof EVENT_OF>) {
      if (previous[key] !== next[key]) this.#emit(key);
    }
  }

  #emit(key: keyof typeof EVENT_OF): void {
    const s = this.state;
    switch (key) {
      case "speakers":
        return this.#events.emit("speakers:changed", { speakers: s.speakers });
      case "audioFiles":
        return this.#events.emit("audio-files:changed", { audioFiles: s.audioFiles });
      case "selectedSpeakerId":
        return this.#events.emit("speaker:selected", { speakerId: s.selectedSpeakerId });
      case "generating":
        return this.#events.emit("generating:changed", { generating: s.generating });
      case "error":
        return this.#events.emit("error:changed", { error: s.error });
    }
  }
}

const EVENT_OF = {
  speakers: "speakers:changed",
  audioFiles: "audio-files:changed",
  selectedSpeakerId: "speaker:selected",
  generating: "generating:changed",
  error: "error:changed",
} as const satisfies Partial<Record<keyof SpeakerSnapshot, keyof SpeakerEvents>>;

export const speakerService = new SpeakerService();
