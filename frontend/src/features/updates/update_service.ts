// The update checker: detection of the install policy, the check, and download and
// install, with one status at a time for the banner.
import { getInstallInfo } from "../../bindings/commands";
import type { InstallInfo } from "../../bindings/types";
import { errorKind, errorRecord, errorText, lacking } from "../shell/error_sentences";
import { detectPlatform, type Platform } from "../shell/platform";
import { linuxSection, offerTerms, UNRESOLVED_POLICY, updatePolicy, type ManualHint, type UpdatePolicy } from "./update_policy";
import { shellUpdater, type PendingUpdate, type Updater } from "./updater";

export type UpdateStatus =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "up-to-date" }
  | {
      kind: "available";
      version: string;
      notes: string | null;
      date: string | null;
      update: PendingUpdate;
      installable: boolean;
      hint: ManualHint | null;
      reason: string | null;
      downloadPage: string | null;
    }
  | { kind: "unavailable"; reason: string }
  | { kind: "error"; message: string }
  | { kind: "downloading"; downloaded: number; total: number | null }
  | { kind: "installing" };

export const LINUX_TARGET = "linux-x86_64-deb";

// A check that found a newer version with no build for this target, rather than a failed check.
const isUnoffered = (error: unknown) => lacking(errorKind(error), errorRecord(error)) === "update_platform";

export interface UpdateDeps {
  updater: Updater;
  platform: () => Promise<Platform>;
  installInfo: () => Promise<InstallInfo | null>;
}

export class UpdateService {
  readonly #deps: UpdateDeps;
  #status: UpdateStatus = { kind: "idle" };
  #policy: UpdatePolicy = UNRESOLVED_POLICY;
  #platform: Platform = "unknown";
  #info: InstallInfo | null = null;
  #detection: Promise<void> | null = null;
  readonly #statusListeners = new Set<() => void>();
  readonly #policyListeners = new Set<() => void>();

  constructor(deps: UpdateDeps) {
    this.#deps = deps;
  }

  getStatus = (): UpdateStatus => this.#status;
  getPolicy = (): UpdatePolicy => this.#policy;
  subscribe = (listener: () => void): (() => void) => {
    this.#statusListeners.add(listener);
    return () => this.#statusListeners.delete(listener);
  };
  subscribePolicy = (listener: () => void): (() => void) => {
    this.#policyListeners.add(listener);
    return () => this.#policyListeners.delete(listener);
  };

  initialize(): Promise<void> {
    this.#detection ??= (async () => {
      this.#platform = await this.#deps.platform();
      this.#info = await this.#deps.installInfo().catch(() => null);
      this.#policy = updatePolicy(this.#platform, this.#info);
      for (const listener of [...this.#policyListeners]) listener();
    })();
    return this.#detection;
  }

  async check(): Promise<void> {
    await this.initialize();
    if (!this.#policy.canCheck) return;
    this.#set({ kind: "checking" });
    const target = this.#platform === "linux" ? LINUX_TARGET : null;
    try {
      const update = await this.#deps.updater.check(target);
      if (update === null) {
        this.#set({ kind: "up-to-date" });
        return;
      }
      const terms = offerTerms(this.#policy, this.#info, linuxSection(update.rawJson));
      this.#set({ kind: "available", version: update.version, notes: update.notes, date: update.date, update, ...terms });
    } catch (error) {
      const text = errorText(error);
      if (target !== null && isUnoffered(error)) this.#set({ kind: "unavailable", reason: text });
      else this.#set({ kind: "error", message: text });
    }
  }

  async installIfAvailable(): Promise<void> {
    const status = this.#status;
    if (status.kind !== "available" || !status.installable) return;
    let downloaded = 0;
    let total: number | null = null;
    this.#set({ kind: "downloading", downloaded, total });
    try {
      await this.#deps.updater.downloadAndInstall(status.update, (event) => {
        if (event.event === "Started") total = event.contentLength;
        else if (event.event === "Progress") downloaded += event.chunkLength;
        this.#set({ kind: "downloading", downloaded, total });
      });
      await this.#deps.updater.restart();
      this.#set({ kind: "installing" });
    } catch (error) {
      this.#set({ kind: "error", message: errorText(error) });
    }
  }

  /** Checks once after the delay; the returned function cancels it. */
  startupCheck(delay = 10000): () => void {
    const timer = setTimeout(() => void this.check(), delay);
    return () => clearTimeout(timer);
  }

  #set(status: UpdateStatus): void {
    this.#status = status;
    for (const listener of [...this.#statusListeners]) listener();
  }
}

export const updateService = new UpdateService({
  updater: shellUpdater,
  platform: detectPlatform,
  installInfo: () => getInstallInfo(),
});
