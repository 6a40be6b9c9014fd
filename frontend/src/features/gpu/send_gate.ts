// The gate in front of a local inference request: one heavy engine holds the machine at
// a time, and a chat send to a remote host that is rendering without the chat model
// resident is let through with a warning, since only the native side can park it.
import type { ModelProviderPublic } from "../../bindings/types";
import type { MemoryState } from "./memory_state";
import { serviceLabel } from "./memory_state";
import { findRemoteBackend } from "./remote_pools";

export interface SendVerdict {
  allow: boolean;
  /** What the user is told, whether or not the request goes out. */
  toast: string | null;
}

export type SendProvider = Pick<ModelProviderPublic, "baseUrl">;

export function sendGate(state: MemoryState, serviceId: string, provider?: SendProvider | null): SendVerdict {
  const active = state.activeHeavy;
  if (active !== null && active !== serviceId) {
    const holder = state.services.find((service) => service.id === active);
    if (holder?.lifecycle.state === "active") return { allow: false, toast: `${serviceLabel(active)} is running — please wait` };
  }
  const found = findRemoteBackend(state.remotePools, provider?.baseUrl);
  if (found !== null && !found.pool.stale && found.pool.busy === "render" && found.backend.status.state === "idle") {
    return {
      allow: true,
      toast: `An image is rendering on ${found.pool.hostKey} and the chat model isn't loaded there — this message may have to wait.`,
    };
  }
  return { allow: true, toast: null };
}
