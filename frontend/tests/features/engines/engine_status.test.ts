import { describe, expect, it, vi } from "vitest";
import { parseEngineStatus, sanitiseStatus, type EngineStatus } from "../../../src/features/engines/engine_status";

describe("parseEngineStatus", () => {
  it.each<[unknown, EngineStatus]>([
    [{ status: "ready" }, { status: "ready" }],
    [{ status: "downloading", pct: 42.5 }, { status: "downloading", pct: 42.5 }],
    [{ status: "downloading" }, { status: "downloading", pct: 0 }],
    [{ status: "error", message: "boom" }, { status: "error", message: "boom" }],
    [{ status: "generating" }, { status: "generating" }],
    [{ status: "warming" }, { status: "idle" }],
    ["ready", { status: "idle" }],
    [null, { status: "idle" }],
  ])("%j reads as %j", (payload, status) => {
    expect(parseEngineStatus(payload)).toEqual(status);
  });
});

describe("sanitiseStatus", () => {
  it("replaces an engine error with its user sentence", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(sanitiseStatus({ status: "error", message: "model file missing" })).toEqual({
      status: "error",
      message: "The model could not be found. Please re-download it.",
    });
    log.mockRestore();
  });
});
