// Plays one clip through the native player while the waveform's cursor follows a simulated
// progress, since the waveform itself makes no sound there. A play counter lets the end of an
// earlier play pass unnoticed once a later one has started.
import { logFailure } from "../../ipc/failure_log";
import { playAllPlayer, type PlayAllPlayer } from "../audio/play_all_player";

export const PROGRESS_TICK_MS = 50;

export interface ClipPlayView {
  setPlaying(playing: boolean): void;
  /** Moves the waveform's cursor to a fraction of the clip. */
  seek(fraction: number): void;
  /** The waveform's duration, else the stored one, in seconds. */
  duration(): number;
}

export type ClipPlayer = Pick<PlayAllPlayer, "playOnce" | "stop">;

export class NativeClipPlay {
  readonly #view: ClipPlayView;
  readonly #player: ClipPlayer;
  #plays = 0;
  #timer: ReturnType<typeof setInterval> | null = null;

  constructor(view: ClipPlayView, player: ClipPlayer = playAllPlayer) {
    this.#view = view;
    this.#player = player;
  }

  async play(path: string): Promise<void> {
    this.#plays += 1;
    const play = this.#plays;
    this.#view.setPlaying(true);
    this.#stopTimer();
    const duration = this.#view.duration();
    if (duration > 0) {
      const started = Date.now();
      this.#timer = setInterval(() => {
        const fraction = Math.min(1, (Date.now() - started) / 1000 / duration);
        this.#view.seek(fraction);
        if (fraction >= 1) this.#stopTimer();
      }, PROGRESS_TICK_MS);
    }
    try {
      await this.#player.playOnce(path, { skipCleanup: true });
    } catch (error) {
      logFailure("[waveform] native playback failed:", error);
    }
    if (play !== this.#plays) return;
    this.#stopTimer();
    this.#view.setPlaying(false);
    this.#view.seek(0);
  }

  /** Ends the play through the player, whose end then resets the view. */
  stop(): void {
    this.#player.stop();
  }

  /** After closing, the end of a running play changes nothing. */
  close(): void {
    this.#plays += 1;
    this.#stopTimer();
  }

  #stopTimer(): void {
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#timer = null;
  }
}
