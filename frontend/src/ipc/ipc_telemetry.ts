// Command and event statistics for the diagnostics view. Fed by the instrumentation
// hook of the command channel, which only instrumented builds switch on.
import { SnapshotStore } from "./snapshot_store";

const RING_SIZE = 256;
const EVENT_WINDOW_MS = 10000;
const EMIT_DELAY_MS = 500;
export const TRACKED_EVENTS = ["auth-event", "video-export-progress", "comfy-progress"] as const;
type TrackedEvent = (typeof TRACKED_EVENTS)[number];

export interface CommandStats {
  name: string;
  calls: number;
  errors: number;
  errorRate: number;
  p50: number;
  p95: number;
  max: number;
  avg: number;
  avgBytesIn: number;
  avgBytesOut: number;
}

export interface EventStats {
  name: TrackedEvent;
  count: number;
  totalBytes: number;
  perSecond: number;
}

export interface TelemetrySnapshot {
  instrumented: boolean;
  commands: CommandStats[];
  events: EventStats[];
}

interface CommandRecord {
  calls: number;
  errors: number;
  bytesIn: number;
  bytesOut: number;
  latencies: number[];
  next: number;
}

export interface TelemetryClock {
  now: () => number;
  schedule: (run: () => void, ms: number) => void;
}

/** The length of a payload's JSON text, 0 when it cannot be serialised. */
export function payloadBytes(payload: unknown): number {
  try {
    return JSON.stringify(payload)?.length ?? 0;
  } catch {
    return 0;
  }
}

/** The value at floor(q × (n − 1)) of the sorted latencies. */
export function quantile(sorted: number[], q: number): number {
  if (sorted.length === 0) return 0;
  return sorted[Math.floor(q * (sorted.length - 1))] ?? 0;
}

/** The snapshot is built again on the first read after a record; the records of one delay reach subscribers as one change. */
export class IpcTelemetryService extends SnapshotStore<TelemetrySnapshot> {
  readonly #instrumented: boolean;
  readonly #clock: TelemetryClock;
  #commands = new Map<string, CommandRecord>();
  #tracked = new Map<TrackedEvent, { count: number; bytes: number; arrivals: number[] }>();
  #pending = false;

  constructor(instrumented: boolean, clock: TelemetryClock) {
    super("IpcTelemetryService", () => this.#stats());
    this.#instrumented = instrumented;
    this.#clock = clock;
  }

  recordCall(name: string, latencyMs: number, bytesIn: number, bytesOut: number, failed: boolean): void {
    let record = this.#commands.get(name);
    if (record === undefined) {
      record = { calls: 0, errors: 0, bytesIn: 0, bytesOut: 0, latencies: [], next: 0 };
      this.#commands.set(name, record);
    }
    record.calls += 1;
    if (failed) record.errors += 1;
    record.bytesIn += bytesIn;
    record.bytesOut += bytesOut;
    if (record.latencies.length < RING_SIZE) record.latencies.push(latencyMs);
    else record.latencies[record.next] = latencyMs;
    record.next = (record.next + 1) % RING_SIZE;
    this.#recorded();
  }

  recordEvent(name: string, payload: unknown): void {
    const tracked = TRACKED_EVENTS.find((event) => event === name);
    if (tracked === undefined) return;
    const entry = this.#tracked.get(tracked) ?? { count: 0, bytes: 0, arrivals: [] };
    entry.count += 1;
    entry.bytes += payloadBytes(payload);
    const now = this.#clock.now();
    entry.arrivals = [...entry.arrivals.filter((t) => now - t < EVENT_WINDOW_MS), now];
    this.#tracked.set(tracked, entry);
    this.#recorded();
  }

  #stats(): TelemetrySnapshot {
    const now = this.#clock.now();
    const commands = [...this.#commands]
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([name, r]): CommandStats => {
        const sorted = [...r.latencies].sort((a, b) => a - b);
        const sum = sorted.reduce((total, value) => total + value, 0);
        return {
          name,
          calls: r.calls,
          errors: r.errors,
          errorRate: r.calls === 0 ? 0 : r.errors / r.calls,
          p50: quantile(sorted, 0.5),
          p95: quantile(sorted, 0.95),
          max: sorted.at(-1) ?? 0,
          avg: sorted.length === 0 ? 0 : sum / sorted.length,
          avgBytesIn: r.calls === 0 ? 0 : r.bytesIn / r.calls,
          avgBytesOut: r.calls === 0 ? 0 : r.bytesOut / r.calls,
        };
      });
    const events = TRACKED_EVENTS.map((name): EventStats => {
      const entry = this.#tracked.get(name);
      const recent = entry?.arrivals.filter((t) => now - t < EVENT_WINDOW_MS).length ?? 0;
      return { name, count: entry?.count ?? 0, totalBytes: entry?.bytes ?? 0, perSecond: recent / 10 };
    });
    return { instrumented: this.#instrumented, commands, events };
  }

  reset(): void {
    this.#commands = new Map();
    this.#tracked = new Map();
    this.publish(this.#stats());
  }

  /** Calls the handler with the current snapshot, then on every change. */
  override subscribe = (handler: (snapshot: TelemetrySnapshot) => void): (() => void) => {
    handler(this.getSnapshot());
    return this.addSubscriber(() => handler(this.state));
  };

  // Records within 500 ms join one emission.
  #recorded(): void {
    this.invalidate();
    if (this.#pending) return;
    this.#pending = true;
    this.#clock.schedule(() => {
      this.#pending = false;
      this.publish(this.#stats());
    }, EMIT_DELAY_MS);
  }
}

export const IPC_INSTRUMENTED = import.meta.env.VITE_IPC_INSTRUMENTATION === "true";

export const ipcTelemetry = new IpcTelemetryService(IPC_INSTRUMENTED, {
  now: () => Date.now(),
  schedule: (run, ms) => {
    setTimeout(run, ms);
  },
});
