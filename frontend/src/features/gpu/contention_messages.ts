// The words shown when a chat send or a render has to wait for, or was refused because
// of, the other job on the same GPU host.
import { createElement, Fragment } from "react";
import type { ChatRefusalInfo, GpuWaiting, RenderRefusalInfo } from "../../bindings/types";
import type { ConfirmAction, ConfirmOptions } from "../shell/confirm_service";
import { formatVram, gigabytes } from "./remote_pools";

export function waitingLabel(record: Pick<GpuWaiting, "poolHost" | "waiting">): string {
  switch (record.waiting) {
    case "chat_behind_render":
      return `Waiting for the GPU on ${record.poolHost} (render in progress)`;
    case "render_behind_chat":
      return `Waiting for the chat reply on ${record.poolHost} before rendering`;
    default:
      return `Waiting for the GPU on ${record.poolHost}`;
  }
}

/** Seconds as "45s", "2m" or "2m 5s"; never negative. */
export function formatDuration(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  if (whole < 60) return `${whole}s`;
  const rest = whole % 60;
  const minutes = `${Math.floor(whole / 60)}m`;
  return rest === 0 ? minutes : `${minutes} ${rest}s`;
}

export type RefusedSendChoice = "wait" | "cloud" | "cancel_render" | "dismiss";

const REFUSED_SEND_ACTIONS: Array<ConfirmAction & { id: Exclude<RefusedSendChoice, "dismiss"> }> = [
  { id: "wait", label: "Wait for the render", variant: "primary" },
  { id: "cloud", label: "Use cloud model", variant: "secondary" },
  { id: "cancel_render", label: "Cancel render", variant: "danger" },
];

const REFUSED_SEND_HELP =
  "Wait and your message sends as soon as the render finishes. Use cloud model sends this one message through Tolvane Cloud without changing your saved selection. Cancel render stops the render on that instance.";

export function refusedSendDialog(refusal: ChatRefusalInfo): ConfirmOptions {
  const title =
    refusal.reason === "gpu_busy_rendering"
      ? `An image is rendering on ${refusal.poolHost}`
      : `The GPU on ${refusal.poolHost} is busy`;
  return {
    title,
    message: createElement(Fragment, null, refusal.message, createElement("br"), REFUSED_SEND_HELP),
    actions: REFUSED_SEND_ACTIONS,
  };
}

/** The answer of the refused-send dialog; a dismissal or an unknown id is "dismiss". */
export function refusedSendChoice(answer: string | null): RefusedSendChoice {
  return REFUSED_SEND_ACTIONS.find((action) => action.id === answer)?.id ?? "dismiss";
}

export function renderRefusalTitle(refusal: RenderRefusalInfo): string {
  switch (refusal.detail.reason) {
    case "waiting_on_chat":
      return `A chat reply is still streaming on ${refusal.poolHost}`;
    case "insufficient_vram":
      return `Not enough free VRAM on ${refusal.poolHost}`;
    case "keep_warm":
      return `The chat model on ${refusal.poolHost} was just loaded`;
    default:
      return `The render wasn't sent to ${refusal.poolHost}`;
  }
}

export function renderRefusalMessage(refusal: RenderRefusalInfo): string {
  const detail = refusal.detail;
  switch (detail.reason) {
    case "waiting_on_chat":
      return `Nothing was unloaded — a reply is never cut off to make room for a render. It waited ${formatDuration(detail.waitedS)}. Keep waiting and the render is re-attempted as soon as the reply ends.`;
    case "insufficient_vram": {
      const held: string[] = [];
      if (detail.reclaimableMb !== null) held.push(`+${gigabytes(detail.reclaimableMb)} reclaimable inside ComfyUI`);
      if (detail.chatClaimsMb !== null) held.push(`${gigabytes(detail.chatClaimsMb)} held by the chat endpoint`);
      const heldText = held.length > 0 ? ` (${held.join(", ")})` : "";
      const evicted = detail.evicted ? " The chat model was already asked to unload, and the card is still short." : "";
      return (
        `${formatVram(detail.freeMb)} free${heldText}, ${formatVram(detail.neededMb)} needed.${evicted}` +
        " Try Free GPU memory on the ComfyUI card in Settings → Models → Remote, or lower the headroom target."
      );
    }
    case "keep_warm":
      return `A coordinated eviction woke it moments ago, so it wasn't put straight back to sleep. Try again in ${formatDuration(detail.remainingS)}, or use Free GPU memory in Settings → Models → Remote — a button press bypasses the window.`;
    default:
      return refusal.message;
  }
}

export const RENDER_REFUSAL_ACTIONS: ConfirmAction[] = [
  { id: "cancel", label: "Cancel render", variant: "secondary" },
  { id: "keep_waiting", label: "Keep waiting", variant: "primary" },
];
