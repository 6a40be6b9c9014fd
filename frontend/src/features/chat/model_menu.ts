// The rows of the model menu under the chat input: the models to send through, then the
// project-sources switch with what the knowledge base holds or what it still needs; and the
// tooltip of the sources switch beside the menu.
import type { MenuItem } from "../../ui/menu";
import type { ModelChoice } from "./model_choices";

const SOURCES_DESCRIPTION = "Reads your indexed files and past chats when you send. Off also pauses file indexing and chat-memory saving.";
const EMBEDDING_SETUP_TEXT = "Embedding model not downloaded — set up in Settings ▸";
export const EMBEDDING_SETUP_ROUTE = "/settings?tab=models&arm=local";

export interface ModelMenuState {
  choices: readonly ModelChoice[];
  chosen: string;
  sourcesOn: boolean;
  /** Sources are on but the embedding model is missing. */
  needsSetup: boolean;
  /** The knowledge base statistics line; null until the statistics have loaded. */
  statistics: string | null;
}

export interface ModelMenuActions {
  choose: (id: string) => void;
  setSourcesOn: (on: boolean) => void;
  openSetup: () => void;
}

function contextLine({ sourcesOn, needsSetup, statistics }: ModelMenuState, actions: ModelMenuActions): MenuItem[] {
  if (!sourcesOn) return [];
  if (needsSetup) return [{ label: EMBEDDING_SETUP_TEXT, onSelect: actions.openSetup }];
  return statistics === null ? [] : [{ label: statistics, disabled: true }];
}

export function modelMenuItems(state: ModelMenuState, actions: ModelMenuActions): MenuItem[] {
  return [
    { label: "MODEL", disabled: true },
    ...state.choices.map((entry) => ({
      label: entry.label,
      ...(entry.id === state.chosen ? { icon: "✓" } : {}),
      ...(entry.available ? {} : { description: "unavailable" }),
      onSelect: () => actions.choose(entry.id),
    })),
    { separator: true },
    { label: "CONTEXT", disabled: true },
    {
      label: "Project sources",
      icon: state.sourcesOn ? "☑" : "☐",
      description: SOURCES_DESCRIPTION,
      onSelect: () => actions.setSourcesOn(!state.sourcesOn),
    },
    ...contextLine(state, actions),
  ];
}

/** What the sources switch does now, and what turning it over would do. */
export function sourcesTooltip(on: boolean, needsSetup: boolean, restricted: boolean): string {
  if (on && needsSetup) return "Project sources: on, but the embedding model isn't downloaded yet — set it up in Settings › Models. Click to turn sources off.";
  if (on) return "Project sources: on. The AI reads your indexed files and past chats when you send. Click to turn off.";
  const attached = restricted ? "" : " Attached files (📎) still work.";
  return `Project sources: off. The AI won't read your files, index while you write, or save new chats to chat memory.${attached} Click to turn on.`;
}
