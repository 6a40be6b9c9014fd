// The memory snapshot of the native memory manager, kept current from its events, and
// the send gate in front of every local inference request.
import { useMemo } from "react";
import { memorySnapshot, memoryUnloadService } from "../../bindings/commands";
import type { MemorySnapshot, ServiceId } from "../../bindings/types";
import { listen } from "../../ipc/native_channel";
import { SnapshotService } from "../../ipc/snapshot_service";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { ToastService } from "../shell/toast_service";
import { deriveMemoryState, sameSnapshot, type MemoryState } from "./memory_state";
import { sendGate, type SendProvider } from "./send_gate";

export class MemoryService extends SnapshotService<MemoryState> {
  #raw: MemorySnapshot | null = null;

  constructor() {
    super("memory-service");
  }

  protected derive(): MemoryState {
    return deriveMemoryState(this.#raw);
  }

  protected async start(): Promise<void> {
    await this.keep(listen("memory:snapshot", (snapshot) => this.#store(snapshot)));
    // The payload names the service that changed; the whole picture is read again.
    await this.keep(listen("memory:service-changed", () => void this.#fetch("snapshot refetch failed:")));
    await this.#fetch("initial snapshot fetch failed:");
  }

  /**
   * False when the request must not be sent now; either way the user may be told why
   * in a toast.
   */
  checkBeforeSend = (serviceId: ServiceId, provider?: SendProvider | null): boolean => {
    const verdict = sendGate(this.getSnapshot(), serviceId, provider);
    if (verdict.toast !== null) ToastService.show(verdict.toast);
    return verdict.allow;
  };

  unloadService = async (id: ServiceId): Promise<void> => {
    const result = await memoryUnloadService(id);
    if (result.status === "error") console.error("[memory] unload failed:", result.error);
  };

  // A failed read keeps the last good snapshot. Reads and events are taken in the order
  // they arrive, so whichever lands last is what the views show.
  async #fetch(failure: string): Promise<void> {
    const result = await memorySnapshot();
    if (result.status === "ok") this.#store(result.data);
    else console.error(`[memory-service] ${failure}`, result.error);
  }

  #store(snapshot: MemorySnapshot): void {
    if (sameSnapshot(this.#raw, snapshot)) return;
    this.#raw = snapshot;
    this.changed();
  }
}

export const memoryService = new MemoryService();

export interface MemoryView extends MemoryState {
  unloadService: (id: ServiceId) => Promise<void>;
}

/** The memory state for a view, with the unload action beside it. */
export function useMemory(): MemoryView {
  const state = useServiceSnapshot(memoryService);
  return useMemo(() => ({ ...state, unloadService: memoryService.unloadService }), [state]);
}
