// The interface-wide bus for requests between views that share no parent.
import { EventEmitter } from "./event_emitter";

/** What the play-all player announces at every change of its state. */
export interface PlayAllState {
  active: boolean;
  paused: boolean;
  /** -1 when no track plays. */
  playingIndex: number;
  renderedCount: number;
}

export interface AppEventMap {
  "navigate:create-speaker": undefined;
  "speaker-form:highlight-name": undefined;
  "storyboard:export-video": undefined;
  "audio:play-all-state": PlayAllState;
}

export const AppEvents = new EventEmitter<AppEventMap>("AppEvents");
