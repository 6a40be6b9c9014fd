import { describe, expect, it } from "vitest";
import { IpcTelemetryService, payloadBytes, quantile } from "../../src/ipc/ipc_telemetry";

function harness() {
  let now = 0;
  const timers: Array<() => void> = [];
  const service = new IpcTelemetryService(true, { now: () => now, schedule: (run) => timers.push(run) });
  return {
    service,
    advance: (ms: number) => (now += ms),
    fire: () => timers.splice(0).forEach((run) => run()),
    pendingTimers: () => timers.length,
  };
}

describe("IpcTelemetryService", () => {
  it("keeps only the latest 256 latencies of 300 calls", () => {
    const { service } = harness();
    for (let i = 1; i <= 300; i += 1) service.recordCall("get_tree", i, 10, 20, i % 10 === 0);
    const [stats] = service.getSnapshot().commands;
    // The ring holds latencies 45..300.
    expect(stats).toMatchObject({ calls: 300, errors: 30, errorRate: 0.1, max: 300, p50: 172, p95: 287, avgBytesIn: 10, avgBytesOut: 20 });
    expect(stats?.avg).toBeCloseTo((45 + 300) / 2);
  });

  it("sorts commands by name and tracks only the three events, in fixed order", () => {
    const { service } = harness();
    service.recordCall("b_cmd", 1, 0, 0, false);
    service.recordCall("a_cmd", 1, 0, 0, false);
    service.recordEvent("comfy-progress", { step: 1 });
    service.recordEvent("logit:status", { status: "ready" });
    const snapshot = service.getSnapshot();
    expect(snapshot.commands.map((c) => c.name)).toEqual(["a_cmd", "b_cmd"]);
    expect(snapshot.events.map((e) => [e.name, e.count, e.totalBytes])).toEqual([
      ["auth-event", 0, 0],
      ["video-export-progress", 0, 0],
      ["comfy-progress", 1, 10],
    ]);
  });

  it("counts events per second over the last 10 seconds", () => {
    const { service, advance } = harness();
    for (let i = 0; i < 5; i += 1) service.recordEvent("auth-event", null);
    advance(10000);
    service.recordEvent("auth-event", null);
    expect(service.getSnapshot().events[0]).toMatchObject({ count: 6, perSecond: 0.1 });
  });

  it("joins records within the delay into one emission", () => {
    const { service, fire, pendingTimers } = harness();
    const seen: number[] = [];
    service.subscribe((snapshot) => seen.push(snapshot.commands.length));
    service.recordCall("a", 1, 0, 0, false);
    service.recordCall("b", 1, 0, 0, false);
    expect(pendingTimers()).toBe(1);
    fire();
    expect(seen).toEqual([0, 2]);
  });
});

describe("helpers", () => {
  it.each<[unknown, number]>([
    [{ a: 1 }, 7],
    [undefined, 0],
    [BigInt(1), 0],
  ])("payloadBytes(%s) is %d", (payload, bytes) => {
    expect(payloadBytes(payload)).toBe(bytes);
  });

  it("takes the quantile at floor(q × (n − 1))", () => {
    expect([quantile([], 0.5), quantile([1, 2, 3, 4], 0.5), quantile([1, 2, 3, 4], 0.95)]).toEqual([0, 2, 3]);
  });
});
