// The update checker: detection of the install policy, the check, and download and
// install, with one status at a time for the banner.
import { getInstallInfo } from "../../bindings/commands";
import type { InstallInfo } from "../../bindings/types";
import { SnapshotStore } from "../../ipc/snapshot_store";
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

/** The banner's status and the install policy it is offered under, replaced together. */
interface UpdateState {
  status: UpdateStatus;
  policy: UpdatePolicy;
}

export class UpdateService extends SnapshotStore<UpdateState> {
  readonly #deps: UpdateDeps;
  #platform: Platform = "unknown";
  #info: InstallInfo | null = null;
  #detection: Promise<void> | null = null;

  constructor(deps: UpdateDeps) {
    super("UpdateService", () => ({ status: { kind: "idle" }, policy: UNRESOLVED_POLICY }));
    this.#deps = deps;
  }

  getStatus = (): UpdateStatus => this.state.status;
  getPolicy = (): UpdatePolicy => this.state.policy;
  /** Hears each new status, not the policy's detection. */
  override subscribe = (listener: () => void): (() => void) => this.#subscribeTo(this.getStatus, listener);
  /** Hears the policy's detection, not the statuses. */
  subscribePolicy = (listener: () => void): (() => void) => this.#subscribeTo(this.getPolicy, listener);

  initialize(): Promise<void> {
    this.#detection ??= (async () => {
      this.#platform = await this.#deps.platform();
      this.#info = await this.#deps.installInfo().catch(() => null);
      this.publish({ ...this.state, policy: updatePolicy(this.#platform, this.#info) });
    })();
    return this.#detection;
  }

  async check(): Promise<void> {
    await this.initialize();
    if (!this.getPolicy().canCheck) return;
    this.#set({ kind: "checking" });
    const target = this.#platform === "linux" ? LINUX_TARGET : null;
    try {
      const update = await this.#deps.updater.check(target);
      if (update === null) {
        this.#set({ kind: "up-to-date" });
        return;
      }
      const terms = offerTerms(this.getPolicy(), this.#info, linuxSection(update.rawJson));
      this.#set({ kind: "available", version: update.version, notes: update.notes, date: update.date, update, ...terms });
    } catch (error) {
      const text = errorText(error);
      if (target !== null && isUnoffered(error)) this.#set({ kind: "unavailable", reason: text });
      else this.#set({ kind: "error", message: text });
    }
  }

  async installIfAvailable(): Promise<void> {
    const status = this.getStatus();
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
    this.publish({ ...this.state, status });
  }

  // Calls the listener only when the part `read` gives was replaced.
  #subscribeTo(read: () => unknown, listener: () => void): () => void {
    let seen = read();
    return this.addSubscriber(() => {
      const part = read();
      if (part === seen) return;
      seen = part;
      listener();
    });
  }
}

export const updateService = new UpdateService({
  updater: shellUpdater,
  platform: detectPlatform,
  installInfo: () => getInstallInfo(),
});
