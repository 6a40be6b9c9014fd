// A clip's bytes as an address the player can play: the file fetched through the asset
// address and made a local object address, else the clip read as a data URL. Sources are
// kept in a small cache; minting the same clip twice shares one request.
import { readShotVideoGeneration, type Result } from "../../../bindings/commands";
import type { StoryboardShotVideoGeneration } from "../../../bindings/types";
import { failureMessage, userMessage } from "../../shell/error_sentences";
import { clipSrc } from "../shot_media";

export const CLIP_BYTES_TIMEOUT_MS = 20_000;
export const CLIP_BYTES_LATE = "The clip's bytes did not arrive within 20 s. The file is on disk — open it in a player, or reload the screen.";
export const NO_PROJECT_OPEN = "No project is open.";

export type ClipForSource = Pick<StoryboardShotVideoGeneration, "id" | "shotId" | "videoFilePath" | "posterFilePath" | "renderedAt">;

export interface ClipSourceDeps {
  /** The clip's asset address (with its render-time suffix), or null without a project folder. */
  assetAddress: (clip: ClipForSource) => Promise<string | null>;
  fetch: (address: string) => Promise<Response>;
  createObjectURL: (blob: Blob) => string;
  revokeObjectURL: (address: string) => void;
  readDataUrl: (projectId: string, generationId: string) => Promise<Result<string>>;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export type Minted = { ok: true; src: string; objectAddress: boolean } | { ok: false; error: string };

/** Media error codes of the player as sentences; the browser's own message in parentheses. */
export function playbackErrorText(code: number | null | undefined, message?: string | null): string {
  const base =
    code === 1
      ? "Playback was aborted."
      : code === 2
        ? "The clip could not be read."
        : code === 3
          ? "The clip could not be decoded — this machine may be missing an H.264 or AAC decoder."
          : code === 4
            ? "This webview cannot play the clip's source."
            : "The clip could not be played.";
  return message !== null && message !== undefined && message !== "" ? `${base} (${message})` : base;
}

async function viaAsset(deps: ClipSourceDeps, clip: ClipForSource): Promise<string | null> {
  const address = await deps.assetAddress(clip);
  if (address === null) return null;
  const response = await deps.fetch(address);
  if (!response.ok) return null;
  const blob = await response.blob();
  const typed = blob.type === "" ? new Blob([blob], { type: "video/mp4" }) : blob;
  return deps.createObjectURL(typed);
}

/** Mints one clip's source; gives up with the late sentence after 20 s. */
export function mintClipSource(deps: ClipSourceDeps, projectId: string | null, clip: ClipForSource): Promise<Minted> {
  const work = (async (): Promise<Minted> => {
    const viaFile = await viaAsset(deps, clip).catch(() => null);
    if (viaFile !== null) return { ok: true, src: viaFile, objectAddress: true };
    if (projectId === null) return { ok: false, error: NO_PROJECT_OPEN };
    const read = await deps.readDataUrl(projectId, clip.id);
    return read.status === "ok" ? { ok: true, src: read.data, objectAddress: false } : { ok: false, error: failureMessage(read) };
  })();
  return new Promise((resolve) => {
    const timer = deps.setTimeout(() => resolve({ ok: false, error: CLIP_BYTES_LATE }), CLIP_BYTES_TIMEOUT_MS);
    void work.then(
      (minted) => {
        deps.clearTimeout(timer);
        resolve(minted);
      },
      (error: unknown) => {
        deps.clearTimeout(timer);
        resolve({ ok: false, error: userMessage(error) });
      },
    );
  });
}

const clipKey = (clip: ClipForSource): string => `${clip.id}:${clip.renderedAt ?? ""}`;

/** At most `cap` minted sources; the ones asked to be kept survive eviction. */
export class ClipSourceCache {
  readonly #sources = new Map<string, Promise<Minted>>();
  readonly #deps: ClipSourceDeps;
  readonly #cap: number;

  constructor(deps: ClipSourceDeps, cap = 3) {
    this.#deps = deps;
    this.#cap = cap;
  }

  get size(): number {
    return this.#sources.size;
  }

  /** The clip's source; `keep` (the current and the next clip) is spared when the cap is passed. */
  source(projectId: string | null, clip: ClipForSource, keep: readonly ClipForSource[] = []): Promise<Minted> {
    const key = clipKey(clip);
    let minted = this.#sources.get(key);
    if (minted === undefined) {
      minted = mintClipSource(this.#deps, projectId, clip);
      this.#sources.set(key, minted);
    }
    this.#evict(new Set([key, ...keep.map(clipKey)]));
    return minted;
  }

  clear(): void {
    for (const key of [...this.#sources.keys()]) this.#drop(key);
  }

  #evict(kept: ReadonlySet<string>): void {
    for (const key of [...this.#sources.keys()]) {
      if (this.#sources.size <= this.#cap) return;
      if (!kept.has(key)) this.#drop(key);
    }
  }

  #drop(key: string): void {
    const minted = this.#sources.get(key);
    this.#sources.delete(key);
    void minted?.then((result) => {
      if (result.ok && result.objectAddress) this.#deps.revokeObjectURL(result.src);
    });
  }
}

export function browserClipDeps(projectFolder: () => Promise<string | null>): ClipSourceDeps {
  return {
    assetAddress: async (clip) => {
      const folder = await projectFolder();
      return folder === null ? null : clipSrc(folder, clip);
    },
    fetch: (address) => fetch(address),
    createObjectURL: (blob) => URL.createObjectURL(blob),
    revokeObjectURL: (address) => URL.revokeObjectURL(address),
    readDataUrl: readShotVideoGeneration,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
}
