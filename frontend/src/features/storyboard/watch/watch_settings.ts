// Watch's stored choices: stills or video, and whether clips play their own audio.
import type { WatchMode } from "./cue_plan";

export const MODE_KEY = "storyboard:watch:mode";
export const CLIP_AUDIO_KEY = "storyboard:watch:clip-audio";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

function read(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

function write(storage: Storage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch (error) {
    console.warn(`[WatchView] could not keep ${key}:`, error);
  }
}

export const readWatchMode = (storage: Storage = localStorage): WatchMode => (read(storage, MODE_KEY) === "stills" ? "stills" : "video");
export const writeWatchMode = (mode: WatchMode, storage: Storage = localStorage): void => write(storage, MODE_KEY, mode);
export const readClipAudio = (storage: Storage = localStorage): boolean => read(storage, CLIP_AUDIO_KEY) !== "off";
export const writeClipAudio = (on: boolean, storage: Storage = localStorage): void => write(storage, CLIP_AUDIO_KEY, on ? "on" : "off");
