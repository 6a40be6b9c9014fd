// Editing a project's style bible: the stored bible (or the default for a project
// without one), whether the edits differ from what is stored, the presets and, while no
// bible exists, the built-in styles as starting points; a failed save keeps the edits.
// An agent's change of the bible shows at once; unsaved edits are kept over it.
import { promptkitGetStyleBible, promptkitSaveStyleBible, promptkitStylePresets } from "../../../bindings/commands";
import type { PkStylePreset, StyleBible } from "../../../bindings/types";
import { followAgentChanges } from "../../../ipc/agent_changes";
import { CoalescedRefresh } from "../../../ipc/coalesced_refresh";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { keptDraftMessage, rebaseDraft } from "../../shell/agent_rebase";
import { failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { BUILT_IN_STYLES, type BuiltInStyle } from "../assets/built_in_styles";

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

export class StyleBibleEditor extends SnapshotStore<StyleBibleState> {
  readonly #projectId: string;
  #saved = JSON.stringify(DEFAULT_STYLE_BIBLE);
  #closed = false;
  #unfollow: (() => void) | null = null;
  readonly #agentChecks = new CoalescedRefresh(() => this.#followAgent());
  // A change announced while the bible loads or saves is looked at once that has ended.
  #agentCheckDue = false;

  constructor(projectId: string) {
    super("StyleBibleEditor", () => ({ style: DEFAULT_STYLE_BIBLE, loaded: false, existed: false, dirty: false, saving: false, presets: [], seedCandidates: [] }));
    this.#projectId = projectId;
  }

  async open(): Promise<void> {
    this.#closed = false;
    this.#unfollow?.();
    // The bridge announces a change of the style bible as one of the project's assets.
    this.#unfollow = followAgentChanges({ projectId: this.#projectId, domains: ["assets"] }, "StyleBibleEditor", () => void this.#agentChecks.request());
    const presets = promptkitStylePresets().then(
      (list) => this.#set({ presets: list }),
      (error: unknown) => console.error("[StyleBibleEditor] promptkit_style_presets failed:", error),
    );
    const result = await promptkitGetStyleBible(this.#projectId);
    if (result.status === "error") console.error("[StyleBibleEditor] promptkit_get_style_bible failed:", result.error);
    const stored = result.status === "ok" ? result.data : null;
    this.#saved = JSON.stringify(stored ?? DEFAULT_STYLE_BIBLE);
    this.#set({ style: stored ?? DEFAULT_STYLE_BIBLE, loaded: true, existed: stored !== null, seedCandidates: stored === null ? SEEDS : [] });
    this.#checkIfDue();
    await presets;
  }

  /** Stops late answers from changing a closed editor. */
  close(): void {
    this.#closed = true;
    this.#unfollow?.();
    this.#unfollow = null;
  }

  setStyle = (style: StyleBible): void => this.#set({ style });

  applyPreset = (id: string): void => {
    const preset = this.state.presets.find((candidate) => candidate.id === id);
    if (preset !== undefined) this.setStyle(preset.style);
  };

  applyCatalogSeed = (id: string): void => {
    const seed = this.state.seedCandidates.find((candidate) => candidate.id === id);
    if (seed === undefined) return;
    const prefix = seed.promptPrefix.trim();
    const suffix = seed.promptSuffix.trim();
    this.setStyle({ ...this.state.style, medium: prefix === "" ? seed.description : prefix, light_logic: suffix === "" ? this.state.style.light_logic : suffix });
  };

  save = async (): Promise<boolean> => {
    const style = this.state.style;
    this.#set({ saving: true });
    const result = await promptkitSaveStyleBible(this.#projectId, style);
    if (result.status === "error") {
      console.error("[StyleBibleEditor] promptkit_save_style_bible failed:", result.error);
      ToastService.show(`Couldn't save the style bible. ${failureMessage(result)}`);
      this.#set({ saving: false });
      this.#checkIfDue();
      return false;
    }
    this.#saved = JSON.stringify(style);
    this.#set({ saving: false, existed: true });
    this.#checkIfDue();
    return true;
  };

  // Without unsaved edits the agent's bible is shown; with them the fields the writer
  // changed stay theirs and the others take the agent's values, and the writer is told.
  async #followAgent(): Promise<void> {
    if (!this.state.loaded || this.state.saving) {
      this.#agentCheckDue = true;
      return;
    }
    const result = await promptkitGetStyleBible(this.#projectId);
    if (this.#closed) return;
    if (result.status === "error") return console.error("[StyleBibleEditor] promptkit_get_style_bible failed:", result.error);
    if (this.state.saving) {
      this.#agentCheckDue = true;
      return;
    }
    const stored = result.data ?? DEFAULT_STYLE_BIBLE;
    const storedText = JSON.stringify(stored);
    if (storedText === this.#saved) return;
    const base = JSON.parse(this.#saved) as StyleBible;
    const { draft, keptEdits } = this.state.dirty ? rebaseDraft(base, this.state.style, stored) : { draft: stored, keptEdits: false };
    this.#saved = storedText;
    this.#set({ style: draft, existed: result.data !== null, seedCandidates: result.data === null ? SEEDS : [] });
    if (keptEdits) ToastService.show(keptDraftMessage("the style bible"), 8000);
  }

  #checkIfDue(): void {
    if (!this.#agentCheckDue) return;
    this.#agentCheckDue = false;
    void this.#agentChecks.request();
  }

  #set(change: Partial<StyleBibleState>): void {
    if (this.#closed) return;
    const next = { ...this.state, ...change };
    this.publish({ ...next, dirty: JSON.stringify(next.style) !== this.#saved });
  }
}
