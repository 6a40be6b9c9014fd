// Watch's stored choices: stills or video, and whether clips play their own audio.
import type { WatchMode } from "./cue_plan";
import { readStoredText, writeStoredText, type TextStorage } from "../stored_text";

export const MODE_KEY = "storyboard:watch:mode";
export const CLIP_AUDIO_KEY = "storyboard:watch:clip-audio";

// The tag a value that cannot be kept is warned about under.
const TAG = "WatchView";

export const readWatchMode = (storage: TextStorage = localStorage): WatchMode => (readStoredText(storage, MODE_KEY) === "stills" ? "stills" : "video");
export const writeWatchMode = (mode: WatchMode, storage: TextStorage = localStorage): void => writeStoredText(storage, MODE_KEY, mode, TAG);
export const readClipAudio = (storage: TextStorage = localStorage): boolean => readStoredText(storage, CLIP_AUDIO_KEY) !== "off";
export const writeClipAudio = (on: boolean, storage: TextStorage = localStorage): void => writeStoredText(storage, CLIP_AUDIO_KEY, on ? "on" : "off", TAG);
