// Editing a project's style bible: the stored bible (or the default for a project
// without one), whether the edits differ from what is stored, the presets and, while no
// bible exists, the built-in styles as starting points; a failed save keeps the edits.
import { promptkitGetStyleBible, promptkitSaveStyleBible, promptkitStylePresets } from "../../../bindings/commands";
import type { PkStylePreset, StyleBible } from "../../../bindings/types";
import { EventEmitter } from "../../../ipc/event_emitter";
import { ToastService } from "../../shell/toast_service";
import { BUILT_IN_STYLES, type BuiltInStyle } from "../assets/built_in_styles";
import { shownError } from "../shown_error";

export const DEFAULT_STYLE_BIBLE: StyleBible = { medium: "", palette: "", light_logic: "", line: null, aspect: "screen" };

export interface StyleBibleState {
  style: StyleBible;
  loaded: boolean;
  existed: boolean;
  dirty: boolean;
  saving: boolean;
  presets: readonly PkStylePreset[];
  seedCandidates: readonly BuiltInStyle[];
}

const SEEDS = BUILT_IN_STYLES.filter((style) => style.promptPrefix !== "" || style.promptSuffix !== "");

export class StyleBibleEditor {
  readonly #events = new EventEmitter<{ "style-bible:changed": StyleBibleState }>("StyleBibleEditor");
  readonly #projectId: string;
  #saved = JSON.stringify(DEFAULT_STYLE_BIBLE);
  #state: StyleBibleState = { style: DEFAULT_STYLE_BIBLE, loaded: false, existed: false, dirty: false, saving: false, presets: [], seedCandidates: [] };
  #closed = false;

  constructor(projectId: string) {
    this.#projectId = projectId;
  }

  getSnapshot = (): StyleBibleState => this.#state;

  subscribe = (handler: () => void): (() => void) => this.#events.on("style-bible:changed", handler);

  async open(): Promise<void> {
    this.#closed = false;
    const presets = promptkitStylePresets().then(
      (list) => this.#set({ presets: list }),
      (error: unknown) => console.error("[StyleBibleEditor] promptkit_style_presets failed:", error),
    );
    const result = await promptkitGetStyleBible(this.#projectId);
    if (result.status === "error") console.error("[StyleBibleEditor] promptkit_get_style_bible failed:", result.error);
    const stored = result.status === "ok" ? result.data : null;
    this.#saved = JSON.stringify(stored ?? DEFAULT_STYLE_BIBLE);
    this.#set({ style: stored ?? DEFAULT_STYLE_BIBLE, loaded: true, existed: stored !== null, seedCandidates: stored === null ? SEEDS : [] });
    await presets;
  }

  /** Stops late answers from changing a closed editor. */
  close(): void {
    this.#closed = true;
  }

  setStyle = (style: StyleBible): void => this.#set({ style });

  applyPreset = (id: string): void => {
    const preset = this.#state.presets.find((candidate) => candidate.id === id);
    if (preset !== undefined) this.setStyle(preset.style);
  };

  applyCatalogSeed = (id: string): void => {
    const seed = this.#state.seedCandidates.find((candidate) => candidate.id === id);
    if (seed === undefined) return;
    const prefix = seed.promptPrefix.trim();
    const suffix = seed.promptSuffix.trim();
    this.setStyle({ ...this.#state.style, medium: prefix === "" ? seed.description : prefix, light_logic: suffix === "" ? this.#state.style.light_logic : suffix });
  };

  save = async (): Promise<boolean> => {
    const style = this.#state.style;
    this.#set({ saving: true });
    const result = await promptkitSaveStyleBible(this.#projectId, style);
    if (result.status === "error") {
      console.error("[StyleBibleEditor] promptkit_save_style_bible failed:", result.error);
      ToastService.show(`Couldn't save the style bible. ${shownError(result.error)}`);
      this.#set({ saving: false });
      return false;
    }
    this.#saved = JSON.stringify(style);
    this.#set({ saving: false, existed: true });
    return true;
  };

  #set(change: Partial<StyleBibleState>): void {
    if (this.#closed) return;
    const next = { ...this.#state, ...change };
    this.#state = { ...next, dirty: JSON.stringify(next.style) !== this.#saved };
    this.#events.emit("style-bible:changed", this.#state);
  }
}
