// A compact waveform on a canvas: bars for the peaks, the played part in its own colour and
// a one-pixel cursor. Built from peaks (it draws only; sound plays natively) or from a data
// address of the file (it decodes the peaks and plays through the page's audio).
import { EventEmitter } from "../../ipc/event_emitter";
import { logFailure } from "../../ipc/failure_log";

export interface WaveformColours {
  wave: string;
  progress: string;
  cursor: string;
}

const LIGHT: WaveformColours = { wave: "#d6cab0", progress: "#b96a47", cursor: "#8c4a30" };
const DARK: WaveformColours = { wave: "#34291f", progress: "#d68764", cursor: "#d68764" };

/** Chosen once per waveform, by the page's theme at the time it is built. */
export function waveformColours(root: Element): WaveformColours {
  return root.classList.contains("dark") ? DARK : LIGHT;
}

export const BAR_WIDTH = 2;
export const BAR_GAP = 1;
export const BAR_RADIUS = 2;
export const CURSOR_WIDTH = 1;
export const PEAK_BUCKETS = 1000;

/** The height of each bar across a width: the loudest peak of the samples under it, scaled to the loudest of all. */
export function barHeights(peaks: readonly number[], width: number, height: number): number[] {
  const count = Math.floor((width + BAR_GAP) / (BAR_WIDTH + BAR_GAP));
  if (count <= 0 || peaks.length === 0) return [];
  const loudest = peaks.reduce((max, peak) => Math.max(max, Math.abs(peak)), 0) || 1;
  const bars: number[] = [];
  for (let bar = 0; bar < count; bar += 1) {
    const from = Math.floor((bar * peaks.length) / count);
    const to = Math.max(from + 1, Math.floor(((bar + 1) * peaks.length) / count));
    let peak = 0;
    for (let i = from; i < to && i < peaks.length; i += 1) peak = Math.max(peak, Math.abs(peaks[i] ?? 0));
    bars.push(Math.max(1, (peak / loudest) * height));
  }
  return bars;
}

/** The loudest sample of each of `buckets` equal slices of a channel. */
export function channelPeaks(samples: Float32Array, buckets: number): number[] {
  const peaks: number[] = [];
  const size = samples.length / buckets;
  for (let bucket = 0; bucket < buckets; bucket += 1) {
    let peak = 0;
    for (let i = Math.floor(bucket * size); i < Math.floor((bucket + 1) * size); i += 1) peak = Math.max(peak, Math.abs(samples[i] ?? 0));
    peaks.push(peak);
  }
  return peaks;
}

interface WaveformEvents {
  ready: number;
  play: undefined;
  pause: undefined;
  finish: undefined;
}

export class Waveform extends EventEmitter<WaveformEvents> {
  readonly #canvas: HTMLCanvasElement;
  readonly #height: number;
  readonly #colours: WaveformColours;
  readonly #media: HTMLAudioElement | null;
  readonly #resize: ResizeObserver | null;
  #peaks: number[] = [];
  #duration = 0;
  #progress = 0;
  #destroyed = false;

  private constructor(container: HTMLElement, height: number, colours: WaveformColours, media: HTMLAudioElement | null) {
    super("Waveform");
    this.#height = height;
    this.#colours = colours;
    this.#media = media;
    this.#canvas = document.createElement("canvas");
    this.#canvas.className = "narration-wave__canvas";
    this.#canvas.style.height = `${height}px`;
    container.append(this.#canvas);
    this.#resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => this.#draw());
    this.#resize?.observe(container);
  }

  /** Draws the given peaks; it makes no sound of its own. */
  static fromPeaks(container: HTMLElement, height: number, colours: WaveformColours, peaks: number[], durationSecs: number): Waveform {
    const waveform = new Waveform(container, height, colours, null);
    queueMicrotask(() => waveform.#load(peaks, durationSecs));
    return waveform;
  }

  /** Loads a data address of the whole file and plays it through the page. */
  static fromUrl(container: HTMLElement, height: number, colours: WaveformColours, url: string): Waveform {
    const media = new Audio(url);
    const waveform = new Waveform(container, height, colours, media);
    media.addEventListener("play", () => waveform.emit("play", undefined));
    media.addEventListener("pause", () => waveform.emit("pause", undefined));
    media.addEventListener("ended", () => waveform.emit("finish", undefined));
    media.addEventListener("timeupdate", () => waveform.seekTo(media.duration > 0 ? media.currentTime / media.duration : 0));
    void decodePeaks(url).then(
      ({ peaks, durationSecs }) => waveform.#load(peaks, durationSecs),
      (error: unknown) => console.error("[waveform] could not decode the audio:", error),
    );
    return waveform;
  }

  getDuration(): number {
    return this.#duration;
  }

  /** Moves the cursor; a fraction of the whole, clamped to 0..1. */
  seekTo(fraction: number): void {
    this.#progress = Math.min(1, Math.max(0, fraction));
    this.#draw();
  }

  play(): void {
    void this.#media?.play().catch((error: unknown) => logFailure("[waveform] play failed:", error));
  }

  stop(): void {
    if (this.#media === null) return;
    this.#media.pause();
    this.#media.currentTime = 0;
    this.seekTo(0);
  }

  destroy(): void {
    this.#destroyed = true;
    this.#resize?.disconnect();
    this.#media?.pause();
    this.#canvas.remove();
    this.removeAllListeners();
  }

  #load(peaks: number[], durationSecs: number): void {
    if (this.#destroyed) return;
    this.#peaks = peaks;
    this.#duration = durationSecs;
    this.#draw();
    this.emit("ready", durationSecs);
  }

  #draw(): void {
    const width = this.#canvas.parentElement?.clientWidth ?? 0;
    const context = this.#canvas.getContext?.("2d") ?? null;
    if (context === null || width <= 0) return;
    const scale = window.devicePixelRatio || 1;
    this.#canvas.width = width * scale;
    this.#canvas.height = this.#height * scale;
    context.scale(scale, scale);
    context.clearRect(0, 0, width, this.#height);
    const played = this.#progress * width;
    barHeights(this.#peaks, width, this.#height).forEach((barHeight, index) => {
      const x = index * (BAR_WIDTH + BAR_GAP);
      context.fillStyle = x < played ? this.#colours.progress : this.#colours.wave;
      context.beginPath();
      context.roundRect(x, (this.#height - barHeight) / 2, BAR_WIDTH, barHeight, BAR_RADIUS);
      context.fill();
    });
    context.fillStyle = this.#colours.cursor;
    context.fillRect(Math.min(played, width - CURSOR_WIDTH), 0, CURSOR_WIDTH, this.#height);
  }
}

async function decodePeaks(url: string): Promise<{ peaks: number[]; durationSecs: number }> {
  const bytes = await (await fetch(url)).arrayBuffer();
  const context = new AudioContext();
  try {
    const audio = await context.decodeAudioData(bytes);
    return { peaks: channelPeaks(audio.getChannelData(0), PEAK_BUCKETS), durationSecs: audio.duration };
  } finally {
    void context.close();
  }
}
