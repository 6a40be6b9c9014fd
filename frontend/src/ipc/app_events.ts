// The interface-wide bus for requests between views that share no parent.
import { EventEmitter } from "./event_emitter";

export interface AppEventMap {
  "navigate:create-speaker": undefined;
  "speaker-form:highlight-name": undefined;
  "storyboard:export-video": undefined;
}

export const AppEvents = new EventEmitter<AppEventMap>("AppEvents");
