import {
  indexFile,
  indexProject,
  knowledgeReset,
  knowledgeStats,
  ragSearch,
  rebuildAutocompleteForProject,
  type Result,
} from "../../bindings/commands";
import type { KnowledgeStats, SearchResult } from "../../bindings/types";
import { listen } from "../../ipc/native_channel";
import { failureMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { SnapshotService } from "../../ipc/snapshot_service";

export interface IndexingProgress {
  file: string;
  current?: number;
  total?: number;
  /** On the "done" event: the files that could not be indexed, and why the first could not. */
  skipped?: number;
  firstSkipped?: string;
}

export interface KnowledgeBaseSnapshot {
  stats: KnowledgeStats | null;
  isIndexing: boolean;
  indexingProgress: IndexingProgress | null;
  isBusy: boolean;
  error: string | null;
}

export const CHAT_SOURCES_KEY_PREFIX = "chatSourcesEnabled_";
const INDEXABLE = [".md", ".txt", ".fountain"];

/** Chat sources count as enabled unless the stored value is exactly "false". */
export function chatSourcesEnabled(stored: string | null): boolean {
  return stored !== "false";
}

export function isIndexableFile(filePath: string): boolean {
  return INDEXABLE.some((ext) => filePath.endsWith(ext));
}

function readChatSources(projectId: string): boolean {
  try {
    return chatSourcesEnabled(localStorage.getItem(CHAT_SOURCES_KEY_PREFIX + projectId));
  } catch {
    return true;
  }
}

// A rejection of the channel itself reads like a command error here: these calls never raise.
function settle<T>(call: Promise<Result<T>>): Promise<Result<T>> {
  return call.catch((error: unknown) => ({ status: "error", error: String(error) }));
}

function asProgress(value: unknown): IndexingProgress | null {
  if (typeof value !== "object" || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.file !== "string") return null;
  const progress: IndexingProgress = { file: record.file };
  if (typeof record.current === "number") progress.current = record.current;
  if (typeof record.total === "number") progress.total = record.total;
  if (typeof record.skipped === "number") progress.skipped = record.skipped;
  if (typeof record.first_skipped === "string") progress.firstSkipped = record.first_skipped;
  return progress;
}

/** What the user is told when a run left files out; null when it indexed them all. */
export function skippedFilesMessage(progress: IndexingProgress): string | null {
  if (!progress.skipped) return null;
  const why = progress.firstSkipped === undefined ? "" : ` First: ${progress.firstSkipped}`;
  return `Skipped ${progress.skipped} of ${progress.total ?? progress.skipped} files that could not be indexed.${why}`;
}

export class KnowledgeBaseService extends SnapshotService<KnowledgeBaseSnapshot> {
  #stats: KnowledgeStats | null = null;
  #indexing = false;
  #progress: IndexingProgress | null = null;
  #inFlight = 0;
  #error: string | null = null;
  #context: { projectId: string; filePath: string } | null = null;

  constructor() {
    super("knowledge-base-service");
  }

  protected derive(): KnowledgeBaseSnapshot {
    return {
      stats: this.#stats,
      isIndexing: this.#indexing,
      indexingProgress: this.#progress,
      isBusy: this.#inFlight > 0,
      error: this.#error,
    };
  }

  protected async start(): Promise<void> {
    await this.keep(
      listen("indexing:progress", (payload) => {
        const progress = asProgress(payload);
        if (progress?.file === "done") {
          this.#indexing = false;
          this.#progress = null;
          const skipped = skippedFilesMessage(progress);
          if (skipped !== null) ToastService.show(skipped, 8000);
        } else {
          this.#progress = progress;
        }
        this.changed();
      }),
    );
  }

  isBusy(): boolean {
    return this.#inFlight > 0;
  }

  /** Resolves once no indexing operation is in flight. */
  waitForIdle(): Promise<void> {
    if (!this.isBusy()) return Promise.resolve();
    return new Promise((resolve) => {
      const unsubscribe = this.subscribe(() => {
        if (!this.getSnapshot().isBusy) {
          unsubscribe();
          resolve();
        }
      });
    });
  }

  async loadStats(projectId: string): Promise<KnowledgeStats | null> {
    const result = await settle(knowledgeStats(projectId));
    if (result.status === "error") {
      this.#error = failureMessage(result);
      this.changed();
      return null;
    }
    this.#stats = result.data;
    this.#error = null;
    this.changed();
    return result.data;
  }

  async indexProject(projectId: string): Promise<number> {
    if (this.#indexing) return 0;
    this.#indexing = true;
    this.#error = null;
    this.#inFlight += 1;
    this.changed();
    try {
      const result = await settle(indexProject(projectId));
      if (result.status === "error") {
        this.#error = failureMessage(result);
        return 0;
      }
      await this.loadStats(projectId);
      void settle(rebuildAutocompleteForProject(projectId));
      return result.data;
    } finally {
      this.#indexing = false;
      this.#progress = null;
      this.#inFlight -= 1;
      this.changed();
    }
  }

  async indexFile(projectId: string, filePath: string): Promise<number> {
    this.#inFlight += 1;
    if (this.#inFlight === 1) this.changed();
    try {
      const result = await settle(indexFile(projectId, filePath));
      if (result.status === "error") {
        console.error("[knowledge-base-service] indexFile failed:", result.error);
        return 0;
      }
      if (result.data > 0) await this.loadStats(projectId);
      void settle(rebuildAutocompleteForProject(projectId));
      return result.data;
    } finally {
      this.#inFlight -= 1;
      if (this.#inFlight === 0) this.changed();
    }
  }

  async search(projectId: string, query: string, sourceType?: string, topK?: number): Promise<SearchResult[]> {
    const result = await settle(ragSearch(projectId, query, sourceType ?? null, topK ?? null));
    if (result.status === "error") {
      console.error("[knowledge-base-service] search failed:", result.error);
      return [];
    }
    return result.data;
  }

  async reset(projectId: string): Promise<void> {
    const result = await settle(knowledgeReset(projectId));
    if (result.status === "error") {
      this.#error = failureMessage(result);
    } else {
      this.#stats = null;
      this.#error = null;
    }
    this.changed();
  }

  /** Remembers the open file for automatic indexing. */
  setContext(projectId: string | null, filePath: string | null): void {
    this.#context = projectId !== null && filePath !== null ? { projectId, filePath } : null;
  }

  /** Indexes the open file in the background when it qualifies. */
  indexNow(): void {
    const context = this.#context;
    if (context === null || !isIndexableFile(context.filePath) || !readChatSources(context.projectId)) return;
    this.indexFile(context.projectId, context.filePath).catch((error: unknown) => {
      console.error("[auto-index] indexFile failed:", error);
    });
  }

  indexAndClear(): void {
    this.indexNow();
    this.#context = null;
  }
}

export const knowledgeBaseService = new KnowledgeBaseService();
