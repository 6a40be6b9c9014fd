import { describe, expect, it, vi } from "vitest";
import { EventEmitter } from "../../src/ipc/event_emitter";

type Events = { ping: number; other: string };

describe("EventEmitter", () => {
  it("runs the remaining handlers when one throws, and logs it under its name", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const emitter = new EventEmitter<Events>("Probe");
    const heard: string[] = [];
    emitter.on("ping", () => heard.push("first"));
    emitter.on("ping", () => {
      throw new Error("boom");
    });
    emitter.on("ping", () => heard.push("third"));
    emitter.emit("ping", 1);
    expect(heard).toEqual(["first", "third"]);
    expect(log).toHaveBeenCalledWith('[Probe] Error in event listener for "ping":', expect.any(Error));
    log.mockRestore();
  });

  it("calls a once handler a single time and drops empty sets", () => {
    const emitter = new EventEmitter<Events>();
    const seen: number[] = [];
    emitter.once("ping", (n) => seen.push(n));
    emitter.emit("ping", 1);
    emitter.emit("ping", 2);
    expect(seen).toEqual([1]);
    expect(emitter.eventNames()).toEqual([]);
  });

  it("emits to a snapshot: a handler added during emission hears only the next one", () => {
    const emitter = new EventEmitter<Events>();
    const seen: string[] = [];
    emitter.on("other", () => {
      emitter.on("other", (value) => seen.push(`late ${value}`));
    });
    emitter.emit("other", "a");
    expect(seen).toEqual([]);
    emitter.emit("other", "b");
    expect(seen).toEqual(["late b"]);
  });

  it("unsubscribes through the returned function and counts listeners", () => {
    const emitter = new EventEmitter<Events>();
    const off = emitter.on("ping", () => {});
    emitter.on("ping", () => {});
    expect(emitter.listenerCount("ping")).toBe(2);
    off();
    expect(emitter.listenerCount("ping")).toBe(1);
    emitter.removeAllListeners();
    expect(emitter.listenerCount("ping")).toBe(0);
  });
});
