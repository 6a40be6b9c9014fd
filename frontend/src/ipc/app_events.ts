// The interface-wide bus for requests between views that share no parent.
import { EventEmitter } from "./event_emitter";

/** The play-all player's state as it announces it. */
export interface PlayAllState {
  /** A loop is running. */
  active: boolean;
  paused: boolean;
  /** -1 when no track is playing. */
  playingIndex: number;
  renderedCount: number;
}

export interface AppEventMap {
  "navigate:create-speaker": undefined;
  "speaker-form:highlight-name": undefined;
  "storyboard:export-video": undefined;
  "audio:play-all-state": PlayAllState;
  /** The open file trees read their folders again, after a change they did not make. */
  "files:refresh-tree": undefined;
}

export const AppEvents = new EventEmitter<AppEventMap>("AppEvents");
