// Jobs parked behind another job on the same GPU host, and the choices offered when a
// chat send or a render was refused because of one.
import { useMemo, useSyncExternalStore } from "react";
import { comfyInterrupt, gpuCancelWait, gpuWaitForRender, type ErrorKind, type Result } from "../../bindings/commands";
import type { ChatRefusalInfo, GpuWaitOutcome, GpuWaiting, RenderRefusalInfo, WaitingKind } from "../../bindings/types";
import { listen, type Unlisten } from "../../ipc/native_channel";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { ConfirmService } from "../shell/confirm_service";
import { failureMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import {
  refusedSendChoice,
  refusedSendDialog,
  RENDER_REFUSAL_ACTIONS,
  renderRefusalMessage,
  renderRefusalTitle,
  type RefusedSendChoice,
} from "./contention_messages";

/** What a render surface does after its render failed. */
export type RenderFailureOutcome = "retry" | "stop" | "not-a-refusal";

/** A failed command's answer as far as a refusal goes: its kind and the record it carried. */
export interface CommandFailure {
  kind?: ErrorKind;
  record?: unknown;
}

/** The refusal record a failed send or render carries; null when the failure was no refusal. */
export function refusalOf<T extends ChatRefusalInfo | RenderRefusalInfo>(failure: CommandFailure): T | null {
  // The native side sends the kind "refused" only with the refusal's record.
  return failure.kind === "refused" && typeof failure.record === "object" && failure.record !== null ? (failure.record as T) : null;
}

const TAG = "[gpu-contention]";
const REFUSAL_TOAST_MS = 9000;

// A read whose failure only means "nothing to act on": logged, and answered as null.
function dataOrNull<T>(result: Result<T>, what: string): T | null {
  if (result.status === "ok") return result.data;
  console.warn(`${TAG} ${what} failed:`, result.error);
  return null;
}

export class GpuContentionService extends SnapshotStore<GpuWaiting[]> {
  readonly #waiting = new Map<string, GpuWaiting>();
  #registration: Promise<void> | null = null;
  #registrationFailureLogged = false;

  constructor() {
    super("GpuContentionService", () => []);
  }

  /** Starts following the waiting events on first use; the handler hears every change. */
  override subscribe = (handler: (waiting: GpuWaiting[]) => void): (() => void) => {
    this.#registration ??= this.#register();
    return this.addSubscriber(() => handler(this.state));
  };

  /** The parked jobs, one per pool host; the same array until the next change. */
  getWaiting = (): GpuWaiting[] => this.getSnapshot();

  async askAboutRefusedSend(refusal: ChatRefusalInfo): Promise<RefusedSendChoice> {
    return refusedSendChoice(await ConfirmService.ask(refusedSendDialog(refusal)));
  }

  /** Parks the send behind the render on the provider's host; null when the park could not start. */
  async waitForRender(providerId: string): Promise<GpuWaitOutcome | null> {
    return dataOrNull(await gpuWaitForRender(providerId), "waiting for the render");
  }

  async cancelWait(poolHost: string): Promise<void> {
    // Ending a park that no longer runs is harmless, and nothing is left to tell the user.
    await gpuCancelWait(poolHost);
  }

  /** Stops the render; false, with a toast, when ComfyUI could not be told. */
  async cancelRender(): Promise<boolean> {
    const result = await comfyInterrupt();
    if (result.status === "ok") return true;
    ToastService.show(`Couldn't cancel the render. ${failureMessage(result)}`);
    return false;
  }

  /**
   * After a failed render: a refusal that waiting can cure asks whether to keep waiting,
   * any other refusal is explained in a toast, and a plain failure is left to the caller.
   */
  async resolveRenderFailure(failure: CommandFailure): Promise<RenderFailureOutcome> {
    const refusal = refusalOf<RenderRefusalInfo>(failure);
    if (refusal === null) return "not-a-refusal";
    const title = renderRefusalTitle(refusal);
    const message = renderRefusalMessage(refusal);
    if (refusal.retryable) {
      const answer = await ConfirmService.ask({ title, message, actions: RENDER_REFUSAL_ACTIONS });
      return answer === "keep_waiting" ? "retry" : "stop";
    }
    ToastService.show(`${title} — ${message}`, REFUSAL_TOAST_MS);
    return "stop";
  }

  // Both listeners or neither: a half registration is undone so that the next subscriber
  // tries again from scratch. The failure is logged once, not on every retry.
  async #register(): Promise<void> {
    const registered: Unlisten[] = [];
    try {
      registered.push(
        await listen("gpu:waiting", (record) => {
          this.#waiting.set(record.poolHost, record);
          this.#changed();
        }),
      );
      registered.push(
        await listen("gpu:waiting-resolved", (record) => {
          if (this.#waiting.delete(record.poolHost)) this.#changed();
        }),
      );
    } catch (error) {
      for (const unlisten of registered) unlisten();
      if (!this.#registrationFailureLogged) console.error(`${TAG} event registration failed:`, error);
      this.#registrationFailureLogged = true;
      this.#registration = null;
    }
  }

  #changed(): void {
    this.publish([...this.#waiting.values()]);
  }
}

export const gpuContentionService = new GpuContentionService();

/** The parked jobs of one kind, for a view. */
export function useGpuWaiting(kind: WaitingKind): GpuWaiting[] {
  const all = useSyncExternalStore(gpuContentionService.subscribe, gpuContentionService.getWaiting, gpuContentionService.getWaiting);
  return useMemo(() => all.filter((record) => record.waiting === kind), [all, kind]);
}
