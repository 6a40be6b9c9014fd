// The one module that talks to the desktop shell's command channel. The shell injects
// window.__TOLVANE_IPC__ at document start; the generated bindings and every event
// subscription go through here, so nothing else names the channel.
import { CommandError, type ErrorKind, setInvoke } from "../bindings/commands";
import type { EventName, EventPayloads } from "../bindings/events";
import { IPC_INSTRUMENTED, ipcTelemetry, payloadBytes } from "./ipc_telemetry";
import { wellFormedText, wellFormedValue } from "./well_formed";

/** What the shell delivers to an event handler. */
export interface NativeEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type Unlisten = () => void;

/**
 * The object the shell injects; invoke rejects with the plain error text or, for an
 * error that has a kind, with an Error carrying the text as its message and a `kind`.
 */
export interface NativeChannel {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(name: string, handler: (event: NativeEvent<unknown>) => void): Promise<Unlisten>;
  once(name: string, handler: (event: NativeEvent<unknown>) => void): Promise<Unlisten>;
  emit(name: string, payload?: unknown): Promise<void>;
  /** A line for the program's log; never fails. */
  log(level: ProgramLogLevel, text: string): void;
}

export type ProgramLogLevel = "error" | "warn" | "info";

declare global {
  interface Window {
    __TOLVANE_IPC__?: NativeChannel;
  }
}

export const CHANNEL_MISSING_TEXT =
  "The desktop shell is not connected, so this action cannot run here.";

let override: NativeChannel | null | undefined;

/** Replaces the shell's channel (tests); undefined goes back to the injected one. */
export function setNativeChannel(channel: NativeChannel | null | undefined): void {
  override = channel;
}

function channel(): NativeChannel | null {
  if (override !== undefined) return override;
  return typeof window !== "undefined" ? (window.__TOLVANE_IPC__ ?? null) : null;
}

/**
 * A rejection the shell gave a kind or a record becomes a CommandError with the same
 * message, kind and record; any other stays as it is.
 */
function asCommandError(reason: unknown): unknown {
  if (!(reason instanceof Error)) return reason;
  const kind = "kind" in reason && typeof reason.kind === "string" ? (reason.kind as ErrorKind) : undefined;
  const record = "record" in reason ? reason.record : undefined;
  return kind === undefined && record === undefined ? reason : new CommandError(reason.message, kind, record);
}

/**
 * Sends one command. Resolves with the JSON result; rejects with the native error text
 * (a CommandError with that message when the error has a kind or a record), or with
 * CHANNEL_MISSING_TEXT when the page runs outside the desktop shell (a page in a plain
 * browser still renders its frame and shows commands as failing). Lone surrogates in
 * the arguments are sent as U+FFFD (see well_formed.ts).
 */
export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const native = channel();
  if (native === null) return Promise.reject(CHANNEL_MISSING_TEXT);
  const sent = wellFormedValue(args);
  const rejectAsCommandError = (reason: unknown) => {
    throw asCommandError(reason);
  };
  if (!IPC_INSTRUMENTED) return native.invoke(name, sent).catch(rejectAsCommandError);
  const started = performance.now();
  const bytesIn = payloadBytes(sent);
  return native.invoke(name, sent).then(
    (result) => {
      ipcTelemetry.recordCall(name, performance.now() - started, bytesIn, payloadBytes(result), false);
      return result;
    },
    (error: unknown) => {
      // The error's size is its text's, with a kind or without.
      const text = error instanceof Error ? error.message : error;
      ipcTelemetry.recordCall(name, performance.now() - started, bytesIn, payloadBytes(text), true);
      rejectAsCommandError(error);
    },
  );
}

/** Subscribes to a native event; the promise resolves with the unlisten function. */
export function listen<K extends EventName>(name: K, handler: (payload: EventPayloads[K]) => void): Promise<Unlisten> {
  // The payload is the JSON the native side sent for this event name; its type is
  // the event's record in the native event catalogue.
  return listenToNamedByPage(name, (payload) => handler(payload as EventPayloads[K]));
}

/**
 * Subscribes to an event whose name the page chose and handed to a command (the
 * updater's progress of one install). The native event catalogue cannot list a name
 * made up at run time, so there is no payload type to give: the handler gets the
 * payload as unknown and checks it itself. listen types its payload on top of this.
 */
export function listenToNamedByPage(name: string, handler: (payload: unknown) => void): Promise<Unlisten> {
  const native = channel();
  if (native === null) return Promise.reject(CHANNEL_MISSING_TEXT);
  return native.listen(name, (event) => {
    if (IPC_INSTRUMENTED) ipcTelemetry.recordEvent(name, event.payload);
    handler(event.payload);
  });
}

/** Like listen, but unlistens after the first delivery. */
export function once<K extends EventName>(name: K, handler: (payload: EventPayloads[K]) => void): Promise<Unlisten> {
  const native = channel();
  if (native === null) return Promise.reject(CHANNEL_MISSING_TEXT);
  return native.once(name, (event) => handler(event.payload as EventPayloads[K]));
}

/** Sends an event to the native side and to every listener; its strings go well formed too. */
export function emit(name: string, payload?: unknown): Promise<void> {
  const native = channel();
  if (native === null) return Promise.reject(CHANNEL_MISSING_TEXT);
  return native.emit(name, wellFormedValue(payload ?? null));
}

/**
 * Writes a line to the program's log (under the target "page"), for what only the page
 * sees; outside the desktop shell there is no such log and nothing is written.
 */
export function logToProgram(level: ProgramLogLevel, text: string): void {
  channel()?.log(level, wellFormedText(text));
}

// The generated command bindings call through this layer.
setInvoke(invoke);
