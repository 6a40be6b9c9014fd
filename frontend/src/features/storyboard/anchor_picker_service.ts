// The anchor picker: the dialog's state, from opening on a document through loading its
// paragraphs to the confirmed range. A load counter drops a load that finishes after
// the picker was closed or opened again.
import type { StoryboardShot } from "../../bindings/types";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { failureMessage } from "../shell/error_sentences";
import { anchorLayout, selectedIds, selectedPairRange, selectionIssue, selectRow, selectSpan, type AnchorLayout, type PairTarget, type Selection, type SelectionIssue } from "./anchor_selection";
import { NO_EDITOR_JSON, readDocumentParagraphs, type ParagraphEntry } from "./document_paragraphs";
import { anchorPosition, type AnchorPosition, type ParagraphRange, type RangesByPosition } from "./shot_ranges";
import { storyboardShots } from "./shots_service";

export interface AnchorChoice {
  filePath: string;
  startParagraphId: string;
  endParagraphId: string;
  position: AnchorPosition;
}

export interface AnchorPickerOptions {
  onConfirm?: (choice: AnchorChoice) => void;
  initialPosition?: AnchorPosition;
  confirmLabel?: string;
  initialSelection?: { startParagraphId: string; endParagraphId: string };
}

export interface AnchorPickerState {
  isOpen: boolean;
  projectId: string | null;
  filePath: string | null;
  paragraphs: readonly ParagraphEntry[];
  loading: boolean;
  error: string | null;
  startId: string | null;
  endId: string | null;
  position: AnchorPosition;
  takenByPosition: RangesByPosition;
  takenRanges: readonly ParagraphRange[];
  takenParagraphIds: ReadonlySet<string>;
  takenOwnerByParagraphId: ReadonlyMap<string, string>;
  pairRangeByParagraphId: ReadonlyMap<string, PairTarget>;
  confirmLabel: string;
}

export const DEFAULT_CONFIRM_LABEL = "Create shot";

const NO_RANGES: RangesByPosition = { start: [], end: [] };

const CLOSED: AnchorPickerState = {
  isOpen: false,
  projectId: null,
  filePath: null,
  paragraphs: [],
  loading: false,
  error: null,
  startId: null,
  endId: null,
  position: "start",
  takenByPosition: NO_RANGES,
  takenRanges: [],
  takenParagraphIds: new Set(),
  takenOwnerByParagraphId: new Map(),
  pairRangeByParagraphId: new Map(),
  confirmLabel: DEFAULT_CONFIRM_LABEL,
};

export type ParagraphReader = (projectId: string, filePath: string) => ReturnType<typeof readDocumentParagraphs>;

export class AnchorPickerService extends SnapshotStore<AnchorPickerState> {
  readonly #shotsFor: (filePath: string) => readonly StoryboardShot[];
  readonly #read: ParagraphReader;
  #layout: AnchorLayout | null = null;
  #onConfirm: ((choice: AnchorChoice) => void) | undefined;
  #load = 0;

  /** `shotsFor` names the document's shots for the owner labels. */
  constructor(shotsFor: (filePath: string) => readonly StoryboardShot[], read: ParagraphReader = readDocumentParagraphs) {
    super("AnchorPickerService", () => CLOSED);
    this.#shotsFor = shotsFor;
    this.#read = read;
  }

  /** `takenRanges` as a list holds the start ranges; as {start, end} both positions. */
  async open(projectId: string, filePath: string, takenRanges: readonly ParagraphRange[] | RangesByPosition, options: AnchorPickerOptions = {}): Promise<void> {
    const load = ++this.#load;
    const takenByPosition: RangesByPosition = Array.isArray(takenRanges) ? { start: [...takenRanges], end: [] } : (takenRanges as RangesByPosition);
    const position = anchorPosition(options.initialPosition);
    this.#onConfirm = options.onConfirm;
    this.#layout = null;
    this.#set({
      ...CLOSED,
      isOpen: true,
      projectId,
      filePath,
      loading: true,
      position,
      takenByPosition,
      takenRanges: takenByPosition[position],
      confirmLabel: options.confirmLabel ?? DEFAULT_CONFIRM_LABEL,
    });
    const result = await this.#read(projectId, filePath);
    if (load !== this.#load) return;
    if (result.status === "error") {
      this.#set({ ...this.state, loading: false, error: result.error === NO_EDITOR_JSON ? result.error : failureMessage(result) });
      return;
    }
    const initial = options.initialSelection;
    const selection = initial === undefined ? null : { startId: initial.startParagraphId, endId: initial.endParagraphId };
    this.#relayout({ ...this.state, loading: false, paragraphs: result.data }, position, selection);
  }

  close(): void {
    this.#load += 1;
    this.#layout = null;
    this.#onConfirm = undefined;
    this.#set(CLOSED);
  }

  setPosition(position: AnchorPosition): void {
    if (!this.state.isOpen || position === this.state.position) return;
    this.#relayout(this.state, position, this.#selection());
  }

  selectRow(id: string): void {
    if (this.#layout !== null) this.#select(selectRow(this.#layout, this.#selection(), id));
  }

  selectSpan(originId: string, targetId: string): void {
    if (this.#layout !== null) this.#select(selectSpan(this.#layout, this.#selection(), originId, targetId));
  }

  clearSelection(): void {
    this.#select(null);
  }

  selectionIssue(): SelectionIssue | null {
    return this.#layout === null ? null : selectionIssue(this.#layout, this.#selection());
  }

  selectedPairRange(): PairTarget | null {
    return this.#layout === null ? null : selectedPairRange(this.#layout, this.#selection());
  }

  canConfirm(): boolean {
    const state = this.state;
    return state.isOpen && !state.loading && state.error === null && state.startId !== null && state.endId !== null && this.selectionIssue() === null;
  }

  /** Closes the picker and hands the range to whoever opened it; null when not confirmable. */
  confirm(): AnchorChoice | null {
    const state = this.state;
    if (!this.canConfirm() || state.filePath === null || state.startId === null || state.endId === null) return null;
    const choice: AnchorChoice = { filePath: state.filePath, startParagraphId: state.startId, endParagraphId: state.endId, position: state.position };
    const onConfirm = this.#onConfirm;
    this.close();
    onConfirm?.(choice);
    return choice;
  }

  #selection(): Selection | null {
    const { startId, endId } = this.state;
    return startId === null || endId === null ? null : { startId, endId };
  }

  /** Recomputes the taken set and pair targets; the selection stays only while it has no issue. */
  #relayout(base: AnchorPickerState, position: AnchorPosition, selection: Selection | null): void {
    const filePath = base.filePath ?? "";
    const layout = anchorLayout(filePath, base.paragraphs, base.takenByPosition, position, this.#shotsFor(filePath));
    this.#layout = layout;
    const known = selection !== null && layout.ids.includes(selection.startId) && layout.ids.includes(selection.endId);
    const kept = known && selectionIssue(layout, selection) === null ? selectedIds(layout, selection) : [];
    this.#set({
      ...base,
      position,
      takenRanges: base.takenByPosition[position],
      takenParagraphIds: layout.takenParagraphIds,
      takenOwnerByParagraphId: layout.takenOwnerByParagraphId,
      pairRangeByParagraphId: layout.pairRangeByParagraphId,
      startId: kept[0] ?? null,
      endId: kept[kept.length - 1] ?? null,
    });
  }

  #select(selection: Selection | null): void {
    if (selection?.startId === this.state.startId && selection?.endId === this.state.endId) return;
    this.#set({ ...this.state, startId: selection?.startId ?? null, endId: selection?.endId ?? null });
  }

  #set(state: AnchorPickerState): void {
    this.publish(state);
  }
}

export const anchorPicker = new AnchorPickerService((filePath) => storyboardShots.shotsFor(filePath));
