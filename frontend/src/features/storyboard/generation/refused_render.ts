// The refused-render loop of stills and clips alike: a render the GPU refused is retried
// only when the user chose to keep waiting, and at most 20 times in a row. Each caller says
// in its own words what a failure shows.
import type { Result } from "../../../bindings/commands";
import type { Failure } from "../../../ipc/command_failure";
import type { CommandFailure, RenderFailureOutcome } from "../../gpu/gpu_contention_service";

export const MAX_RENDER_ATTEMPTS = 20;
export const GAVE_UP = "The render was refused 20 times in a row — the GPU never came free.";

export type RenderOutcome<T> =
  | { kind: "rendered"; row: T }
  /** The caller left while waiting; nothing may change any more. */
  | { kind: "stale" }
  /** The failure was not a refusal: the native side's error, with its kind and record. */
  | { kind: "failed"; failure: Failure }
  /** The user stopped waiting for the GPU after a refusal. */
  | { kind: "stopped"; error: string }
  | { kind: "gave-up" };

export interface RenderLoop<T> {
  render: () => Promise<Result<T>>;
  /** Decides by the failed render's answer, which carries the refusal's record when it was refused. */
  resolveRenderFailure: (failure: CommandFailure) => Promise<RenderFailureOutcome>;
  isStale: () => boolean;
}

/** Renders until accepted, stopped or given up; a thrown error passes through to the caller. */
export async function renderUntilAccepted<T>({ render, resolveRenderFailure, isStale }: RenderLoop<T>): Promise<RenderOutcome<T>> {
  for (let attempt = 1; attempt <= MAX_RENDER_ATTEMPTS; attempt += 1) {
    const result = await render();
    if (isStale()) return { kind: "stale" };
    if (result.status === "ok") return { kind: "rendered", row: result.data };
    const outcome = await resolveRenderFailure(result);
    if (isStale()) return { kind: "stale" };
    if (outcome === "retry") continue;
    if (outcome === "stop") return { kind: "stopped", error: result.error };
    return { kind: "failed", failure: result };
  }
  return { kind: "gave-up" };
}
