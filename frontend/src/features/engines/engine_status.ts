// Status records of the local engines, read from the wire and sanitised so no view
// ever shows a raw engine error.
import type { Failure } from "../../ipc/command_failure";
import { failureMessage, sentenceFor } from "../shell/error_sentences";

export type EngineStatus =
  | { status: "idle" }
  | { status: "checking" }
  | { status: "downloading"; pct: number }
  | { status: "downloaded" }
  | { status: "loading" }
  | { status: "ready" }
  | { status: "generating" }
  | { status: "error"; message: string };

const PLAIN = ["idle", "checking", "downloaded", "loading", "ready", "generating"] as const;

/** Reads a status payload; anything unrecognised reads as idle. */
export function parseEngineStatus(value: unknown): EngineStatus {
  if (typeof value !== "object" || value === null) return { status: "idle" };
  const record = value as Record<string, unknown>;
  const tag = record.status;
  if (tag === "downloading") return { status: "downloading", pct: typeof record.pct === "number" ? record.pct : 0 };
  if (tag === "error") return { status: "error", message: typeof record.message === "string" ? record.message : "" };
  const plain = PLAIN.find((name) => name === tag);
  return plain === undefined ? { status: "idle" } : { status: plain };
}

/** An error status carries the user sentence instead of the engine's text. */
export function sanitiseStatus(status: EngineStatus): EngineStatus {
  if (status.status !== "error") return status;
  console.error("[error]", status.message);
  return { status: "error", message: sentenceFor(status.message) };
}

/** A status from the wire, its error sanitised. */
export function readEngineStatus(value: unknown): EngineStatus {
  return sanitiseStatus(parseEngineStatus(value));
}

/** The error status a failed command leaves: the user sentence of its text, chosen by its kind and record. */
export function failedStatus(failed: Failure): EngineStatus {
  return { status: "error", message: failureMessage(failed) };
}

/** On disk or loaded: usable on demand. */
export function isUsable(status: Pick<EngineStatus, "status">): boolean {
  return status.status === "ready" || status.status === "downloaded";
}

export function downloadPct(status: EngineStatus): number | null {
  return status.status === "downloading" ? status.pct : null;
}
