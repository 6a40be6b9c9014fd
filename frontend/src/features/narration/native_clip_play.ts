// Plays one clip through the native player while the waveform's cursor follows a simulated
// progress, since the waveform itself makes no sound there. A play counter lets the end of an
// earlier play pass unnoticed once a later one has started.
import { narrationPlayer } from "./play_all_link";

export const PROGRESS_TICK_MS = 50;

export interface ClipPlayView {
  setPlaying(playing: boolean): void;
  /** Moves the waveform's cursor to a fraction of the clip. */
  seek(fraction: number): void;
  /** The waveform's duration, else the stored one, in seconds. */
  duration(): number;
}

export class NativeClipPlay {
  readonly #view: ClipPlayView;
  #plays = 0;
  #timer: ReturnType<typeof setInterval> | null = null;

  constructor(view: ClipPlayView) {
    this.#view = view;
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
      await narrationPlayer().playOnce(path, { skipCleanup: true });
    } catch (error) {
      console.error("[waveform] native playback failed:", error);
    }
    if (play !== this.#plays) return;
    this.#stopTimer();
    this.#view.setPlaying(false);
    this.#view.seek(0);
  }

  stop(): Promise<void> {
    return narrationPlayer().stop();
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
