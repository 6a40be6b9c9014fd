// Plays rendered narration track after track through the native player. Commands reach
// the loop by stopping the native playback, which ends the awaited track early; each
// start bumps a generation so a superseded loop leaves the state to its successor.
import { AppEvents, type PlayAllState } from "../../ipc/app_events";
import { logFailure } from "../../ipc/failure_log";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { errorKind, errorRecord, lacking, userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { audioPlayer, type AudioPlayer, type PlayOnceOptions } from "./audio_player";

export interface PlayAllTrack {
  id: string;
  audioFilePath: string;
  pauseAfterSecs?: number | null;
}

export type { PlayAllState };

type Command = "abort" | "pause" | "skip-next" | "skip-prev";

/** How often a pause between tracks looks for a command or a newer loop. */
export const PAUSE_POLL_MS = 50;

export type Delay = (ms: number) => Promise<void>;

const realDelay: Delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Views follow the snapshot; the page's "audio:play-all-state" event carries each new state too. */
export class PlayAllPlayer extends SnapshotStore<PlayAllState> {
  readonly #audio: AudioPlayer;
  readonly #delay: Delay;
  #tracks: PlayAllTrack[] = [];
  // The normal queue while another view has claimed the player.
  #normal: PlayAllTrack[] | null = null;
  #generation = 0;
  #command: Command | null = null;
  #position = 0;
  #running = false;
  #playingOnce = false;
  #current: Promise<void> = Promise.resolve();

  constructor(audio: AudioPlayer = audioPlayer, delay: Delay = realDelay) {
    super("PlayAllPlayer", () => ({ active: false, paused: false, playingIndex: -1, renderedCount: 0 }));
    this.#audio = audio;
    this.#delay = delay;
  }

  getState = (): PlayAllState => this.getSnapshot();

  getPlayingId = (): string | null => this.#tracks[this.state.playingIndex]?.id ?? null;

  setTracks(tracks: PlayAllTrack[]): void {
    if (this.#normal !== null) {
      this.#normal = tracks;
      return;
    }
    this.#tracks = tracks;
    this.#set({ renderedCount: tracks.length });
  }

  /** Stops the normal queue and plays from this list until `releaseQueue`. */
  async claimQueue(tracks: PlayAllTrack[]): Promise<void> {
    await this.#halt();
    this.#normal ??= this.#tracks;
    this.#tracks = tracks;
    this.#set({ renderedCount: tracks.length });
  }

  async releaseQueue(): Promise<void> {
    await this.#halt();
    if (this.#normal === null) return;
    this.#tracks = this.#normal;
    this.#normal = null;
    this.#set({ renderedCount: this.#tracks.length });
  }

  /** Resolves when the loop it started ends (or at once when a newer start overtook it). */
  async play(options: { startIndex?: number } = {}): Promise<void> {
    if (this.#tracks.length === 0) return;
    const resuming = this.state.paused || this.#command === "pause";
    const wanted = options.startIndex ?? (resuming ? this.#position : 0);
    const start = Math.min(Math.max(wanted, 0), this.#tracks.length - 1);
    const generation = await this.#supersede();
    if (generation === null) return;
    this.#current = this.#loop(generation, start);
    await this.#current;
  }

  pause(): void {
    if (!this.#running) return;
    this.#position = this.state.playingIndex;
    this.#deliver("pause");
  }

  next(): void {
    if (this.#running) this.#deliver("skip-next");
  }

  prev(): void {
    if (this.#running) this.#deliver("skip-prev");
  }

  stop(): void {
    this.#position = 0;
    if (this.#running || this.#playingOnce) this.#deliver("abort");
    else this.#set({ paused: false, playingIndex: -1 });
  }

  /** Plays one file outside the queue; rejects with the native text when it cannot play. */
  async playOnce(path: string, options: PlayOnceOptions): Promise<void> {
    const wasActive = this.state.active;
    const generation = await this.#supersede();
    if (generation === null) return;
    if (wasActive) this.#set({ active: false, paused: false, playingIndex: -1 });
    this.#command = null;
    this.#playingOnce = true;
    const once = this.#audio.playOnce(path, options).finally(() => {
      this.#playingOnce = false;
      if (this.#command === "abort") {
        this.#command = null;
        this.#set({ paused: false, playingIndex: -1 });
      }
    });
    this.#current = once.catch(() => undefined);
    await once;
  }

  // A new start: ends whatever plays, waits for it, and answers the new generation, or
  // null when an even newer start came in meanwhile.
  async #supersede(): Promise<number | null> {
    const generation = ++this.#generation;
    await this.#audio.stop();
    await this.#current;
    return generation === this.#generation ? generation : null;
  }

  async #halt(): Promise<void> {
    this.stop();
    await this.#current;
  }

  #deliver(command: Command): void {
    this.#command = command;
    void this.#audio.stop();
  }

  async #loop(generation: number, start: number): Promise<void> {
    this.#running = true;
    this.#command = null;
    this.#set({ active: true, paused: false });
    let index = start;
    let ended: Command | null = null;
    while (index < this.#tracks.length) {
      const track = this.#tracks[index];
      if (track === undefined) break;
      this.#set({ playingIndex: index });
      const failure = await this.#audio.playOnce(track.audioFilePath, { skipCleanup: true }).then(
        () => null,
        (error: unknown) => error,
      );
      if (generation !== this.#generation) return this.#superseded();
      // A track that cannot play is skipped; without a player none can, so the loop ends
      // and says what to install.
      if (failure !== null) {
        logFailure("[PlayAllPlayer] a track failed to play:", failure);
        if (lacking(errorKind(failure), errorRecord(failure)) === "audio_player") {
          ToastService.show(userMessage(failure));
          break;
        }
      }
      let command = this.#take();
      const pause = track.pauseAfterSecs ?? 0;
      if (command === null && pause > 0) {
        command = await this.#wait(pause * 1000, generation);
        if (generation !== this.#generation) return this.#superseded();
      }
      if (command === "abort" || command === "pause") {
        ended = command;
        break;
      }
      index = command === "skip-prev" ? Math.max(0, index - 1) : index + 1;
    }
    this.#running = false;
    if (ended === "pause") {
      this.#set({ active: false, paused: true });
    } else {
      this.#position = 0;
      this.#set({ active: false, paused: false, playingIndex: -1 });
    }
  }

  #superseded(): void {
    this.#running = false;
  }

  async #wait(ms: number, generation: number): Promise<Command | null> {
    for (let waited = 0; waited < ms; waited += PAUSE_POLL_MS) {
      await this.#delay(Math.min(PAUSE_POLL_MS, ms - waited));
      if (generation !== this.#generation) return null;
      const command = this.#take();
      if (command !== null) return command;
    }
    return null;
  }

  #take(): Command | null {
    const command = this.#command;
    this.#command = null;
    return command;
  }

  #set(change: Partial<PlayAllState>): void {
    const s = this.state;
    const next = { ...s, ...change };
    if (next.active === s.active && next.paused === s.paused && next.playingIndex === s.playingIndex && next.renderedCount === s.renderedCount) return;
    this.publish(next);
    AppEvents.emit("audio:play-all-state", next);
  }
}

export const playAllPlayer = new PlayAllPlayer();
