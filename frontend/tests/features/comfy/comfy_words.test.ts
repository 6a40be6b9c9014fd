import { describe, expect, it } from "vitest";
import type { ComfyWorkflowOverride } from "../../../src/bindings/types";
import { clampSteps } from "../../../src/features/comfy/comfy_steps";
import {
  connectionLine,
  coordinationSummary,
  freeResultLine,
  gpuPoolLine,
  gpuStatusLine,
  headroomText,
  parseHeadroom,
  type HeadroomEntry,
  type ToneLine,
} from "../../../src/features/comfy/comfy_readings";
import {
  createdMessage,
  importedMessage,
  importedName,
  librarySummary,
  parseStepField,
  pushLabel,
  stepsLine,
  workflowSummary,
  workflowTags,
} from "../../../src/features/comfy/workflow_rows";
import { connection, freed, gpu, workflow } from "./fixtures";

const device = { name: null, vramTotalMb: null, vramFreeMb: null, torchVramTotalMb: null, torchVramFreeMb: null };

describe("sizes and readings of an instance", () => {
  // The line names the address it tested: the native side's failures already do.
  it.each<[string, Parameters<typeof connection>[0], string]>([
    ["everything known", { version: "0.3.40", deviceName: "RTX 4090", vramTotalMb: 24564, vramFreeMb: 512 }, "ComfyUI 0.3.40 at http://10.0.0.7:8188 · RTX 4090 · 24.0 GB VRAM · 512 MB free"],
    ["no version", { vramFreeMb: 1024 }, "Connected to http://10.0.0.7:8188 · 1.0 GB free"],
    // A dead address is told as the still and clip toasts tell it: by the failure's kind and
    // record, whatever the transport's words.
    [
      "unreachable with a reason",
      {
        ok: false,
        error: "Could not reach http://10.0.0.7:8188: Connection refused",
        errorKind: "unavailable",
        errorRecord: { what: "comfyui", address: "http://10.0.0.7:8188" },
      },
      "Could not reach http://10.0.0.7:8188. Make sure the server at that address is running and that the address in Settings is right, then try again.",
    ],
    [
      "unreachable in other words",
      { ok: false, error: "Connection refused", errorKind: "unavailable", errorRecord: { what: "comfyui", address: "http://127.0.0.1:48999" } },
      "Could not reach http://127.0.0.1:48999. Make sure the server at that address is running and that the address in Settings is right, then try again.",
    ],
    [
      "silent past its limit",
      {
        ok: false,
        error: "No response from http://10.0.0.7:8188 within 5s.",
        errorKind: "unavailable",
        errorRecord: { what: "comfyui", address: "http://10.0.0.7:8188", limit_s: 5 },
      },
      "No response from http://10.0.0.7:8188 within 5s.",
    ],
    // The native side's other sentences already speak to the user.
    ["silent", { ok: false, error: "No response from http://10.0.0.7:8188 within 10s." }, "No response from http://10.0.0.7:8188 within 10s."],
    ["not an address", { ok: false, error: "URL must include a host." }, "URL must include a host."],
    ["unreachable without one", { ok: false, error: null }, "Couldn't reach http://10.0.0.7:8188."],
    ["unreachable with an empty reason", { ok: false, error: "" }, "Couldn't reach http://10.0.0.7:8188."],
  ])("connection test: %s", (_case, fields, line) => expect(connectionLine("http://10.0.0.7:8188", connection(fields))).toBe(line));

  it.each<[string, Parameters<typeof gpu>[0], string]>([
    ["free unknown", { deviceName: "RTX 3060", vramTotalMb: 12288 }, "RTX 3060 · 12.0 GB VRAM · free VRAM unknown"],
    ["allocator below 1 GB is not worth a word", { vramFreeMb: 2048, torchVramTotalMb: 1023 }, "2.0 GB free"],
    ["allocator from 1 GB", { vramFreeMb: 2048, torchVramTotalMb: 1024 }, "2.0 GB free · 1.0 GB held by ComfyUI's allocator"],
    ["two cards", { vramFreeMb: 100, devices: [device, device] }, "100 MB free · 2 devices"],
    ["one card is not counted", { vramFreeMb: 100, devices: [device] }, "100 MB free"],
    ["failed read", { ok: false, error: "timed out" }, "timed out"],
    ["failed read without a reason", { ok: false }, "Couldn't read GPU status."],
  ])("GPU status: %s", (_case, fields, line) => expect(gpuStatusLine({ ok: true, info: gpu(fields) }, true)).toBe(line));

  // The automatic reading of the fresh install's default address, before the user set anything up.
  it.each<[string, Parameters<typeof gpuStatusLine>[0], boolean | undefined, string]>([
    ["unreachable, never set up", { ok: true, info: gpu({ ok: false, error: "Could not reach http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server" }) }, false, "No ComfyUI address is configured."],
    ["a failed command, never set up", { ok: false, error: "command `comfy_gpu_status` failed unexpectedly" }, false, "No ComfyUI address is configured."],
    ["a card at the default address, never set up", { ok: true, info: gpu({ vramFreeMb: 100 }) }, false, "100 MB free"],
    ["unreachable once set up", { ok: true, info: gpu({ ok: false, error: "Could not reach http://127.0.0.1:8188: refused" }) }, true, "Could not reach http://127.0.0.1:8188: refused"],
  ])("GPU status: %s", (_case, reading, configured, line) => expect(gpuStatusLine(reading, configured)).toBe(line));

  it("shows a command that failed as its text", () => {
    const error = "command `comfy_gpu_status` failed unexpectedly";
    expect(gpuStatusLine({ ok: false, error }, true)).toBe(error);
    expect(gpuPoolLine({ ok: false, error })).toBeNull();
  });

  it("names the pool only when the status names its host", () => {
    expect(gpuPoolLine({ ok: true, info: gpu({ hostKey: "10.0.0.5", minFreeBeforeRenderMb: 20480 }) })).toBe(
      "GPU pool: 10.0.0.5 · wants 20.0 GB free before a render",
    );
    expect(gpuPoolLine({ ok: true, info: gpu({ hostKey: null }) })).toBeNull();
    expect(gpuPoolLine(null)).toBeNull();
  });

  it.each<[string, Parameters<typeof freeResultLine>[0], ToneLine]>([
    ["no address", { ok: true, result: freed({ ok: false, refused: "not_configured" }) }, { tone: "warn", text: "No ComfyUI address is configured, so there's nothing to free." }],
    [
      "busy queue",
      { ok: true, result: freed({ ok: false, refused: "queue_busy" }) },
      { tone: "warn", text: "ComfyUI has work in flight — nothing was unloaded. Freeing memory affects the whole instance, including renders started elsewhere." },
    ],
    ["unreadable queue", { ok: true, result: freed({ ok: false, refused: "queue_unknown" }) }, { tone: "warn", text: "Couldn't check whether ComfyUI is busy, so nothing was unloaded." }],
    ["a refusal this build does not know", { ok: true, result: freed({ ok: false, refused: "other" as never }) }, { tone: "warn", text: "Nothing was unloaded." }],
    ["freed", { ok: true, result: freed({ freed: true, vramFreeBeforeMb: 800, vramFreeAfterMb: 20480 }) }, { tone: "ok", text: "Freed GPU memory — 800 MB free before, 20.0 GB now." }],
    ["freed, readings missing", { ok: true, result: freed({ freed: true }) }, { tone: "ok", text: "Freed GPU memory — unknown free before, unknown now." }],
    ["accepted, unconfirmed", { ok: true, result: freed() }, { tone: "warn", text: "ComfyUI accepted the request; the release wasn't confirmed." }],
    ["accepted, with the reason", { ok: true, result: freed({ error: "still 20 GB in use" }) }, { tone: "warn", text: "still 20 GB in use" }],
    ["not ok", { ok: true, result: freed({ ok: false }) }, { tone: "error", text: "Couldn't free GPU memory." }],
    ["not ok, with the reason", { ok: true, result: freed({ ok: false, error: "HTTP 500" }) }, { tone: "error", text: "HTTP 500" }],
    ["a failed command", { ok: false, error: "command `comfy_free_models` failed unexpectedly" }, { tone: "error", text: "command `comfy_free_models` failed unexpectedly" }],
  ])("freeing memory: %s", (_case, outcome, line) => expect(freeResultLine(outcome)).toEqual(line));
});

describe("the free-VRAM headroom", () => {
  it.each<[number | null, string]>([
    [null, ""],
    [0, ""],
    [32768, "32"],
    [33280, "32.5"],
    [33000, "32.2"],
    [512, "0.5"],
  ])("%j MB shows as %j", (mb, text) => expect(headroomText(mb)).toBe(text));

  it.each<[string, HeadroomEntry]>([
    ["", { kind: "value", mb: null }],
    ["  ", { kind: "value", mb: null }],
    ["0", { kind: "value", mb: null }],
    ["24", { kind: "value", mb: 24576 }],
    [" 1.5 ", { kind: "value", mb: 1536 }],
    ["0.001", { kind: "value", mb: 1 }],
    ["abc", { kind: "restore" }],
    ["-2", { kind: "restore" }],
    ["Infinity", { kind: "restore" }],
    ["1,5", { kind: "restore" }],
  ])("leaving the field with %j", (text, entry) => expect(parseHeadroom(text)).toEqual(entry));

  it.each<[boolean | undefined, number | null, string]>([
    [true, null, "on · 32.0 GB headroom"],
    [true, 0, "on · 32.0 GB headroom"],
    [true, 20480, "on · 20.0 GB headroom"],
    [false, 20480, "off"],
    [undefined, null, "off"],
  ])("coordination %j with %j MB reads %j", (coordinateGpu, mb, summary) => {
    expect(coordinationSummary({ ...(coordinateGpu === undefined ? {} : { coordinateGpu }), minFreeBeforeRenderMb: mb })).toBe(summary);
  });
});

describe("a workflow row", () => {
  it.each<[string, Parameters<typeof workflow>[1], string]>([
    ["an import", {}, "prompt · 1 param node · output · 0123456789ab"],
    [
      "with references, no output tag",
      { bindings: { hasPositive: false, hasNegative: false, paramsNodes: 2, refSlots: ["subject", "item:1"], hasOutputTag: false } },
      "no prompt · 2 param nodes · refs: subject, item:1 · 0123456789ab",
    ],
    ["a built-in one has no digest", { builtin: true }, "prompt · 1 param node · output"],
  ])("summary of %s", (_case, fields, summary) => expect(workflowSummary(workflow("w", fields))).toBe(summary));

  it("tags what the workflow is, whether it is pinned, and whether the instance holds it", () => {
    const verified = workflow("w", { builtin: true, profile: { family: "flux2", draftSteps: 4, finalSteps: 20, verified: true } });
    expect(workflowTags(verified, "w", "current")).toEqual(["Built-in", "Verified", "pinned", "In ComfyUI"]);
    expect(workflowTags(workflow("w"), "other", "stale")).toEqual([]);
    expect(workflowTags(workflow("w", { profile: undefined as never }), null, null)).toEqual([]);
  });

  it.each<[string, Parameters<typeof workflow>[1], ComfyWorkflowOverride | undefined, { text: string; tooltip: string } | null]>([
    ["the profile's steps", {}, undefined, { text: "Draft 8 · Final 28", tooltip: "Detected FLUX.2" }],
    ["an override wins tier by tier", {}, { draftSteps: 12, finalSteps: null }, { text: "Draft 12 · Final 28", tooltip: "Detected FLUX.2 · your override" }],
    ["clamped and rounded", { profile: { family: "sdxl", draftSteps: 0.4, finalSteps: 80, verified: false } }, undefined, { text: "Draft 1 · Final 50", tooltip: "Detected SDXL" }],
    ["only the tiers with a value", { profile: { family: "other", draftSteps: null, finalSteps: null, verified: false } }, { draftSteps: null, finalSteps: 30 }, { text: "Final 30", tooltip: "Detected Unrecognized model · your override" }],
    ["nothing known", { profile: { family: "other", draftSteps: null, finalSteps: null, verified: false } }, undefined, null],
  ])("steps: %s", (_case, fields, override, line) => expect(stepsLine(workflow("w", fields), override)).toEqual(line));

  it.each([
    [null, null],
    ["current", null],
    ["absent", "Load to ComfyUI"],
    ["stale", "Update in ComfyUI"],
  ] as const)("push state %j offers %j", (state, label) => expect(pushLabel(state)).toBe(label));

  it.each<[string, ReturnType<typeof parseStepField>]>([
    ["", { valid: true, value: null }],
    [" 20 ", { valid: true, value: 20 }],
    ["1", { valid: true, value: 1 }],
    ["50", { valid: true, value: 50 }],
    ["0", { valid: false }],
    ["51", { valid: false }],
    ["60", { valid: false }],
    ["2.5", { valid: false }],
    ["-3", { valid: false }],
    ["1e1", { valid: false }],
  ])("step field %j", (text, field) => expect(parseStepField(text)).toEqual(field));

  it.each<[number | null | undefined, number | null]>([
    [null, null],
    [undefined, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [-4, 1],
    [24.5, 25],
    [51, 50],
  ])("step clamp of %j", (value, steps) => expect(clampSteps(value)).toBe(steps));

  it("summarises the library by count and choice", () => {
    const flows = [workflow("a"), workflow("b", { name: "Portraits" })];
    expect(librarySummary(flows, null)).toBe("2 · Auto");
    expect(librarySummary(flows, "b")).toBe("2 · Portraits");
    expect(librarySummary(flows, "gone")).toBe("2 · pinned");
  });
});

describe("imports and creations", () => {
  it.each([
    ["my flow.api.json", "my flow"],
    ["Portrait.JSON", "Portrait"],
    ["Portrait.API.Json", "Portrait"],
    ["a.json.api.json", "a.json"],
    ["notes.txt", "notes.txt"],
    [".json", ".json"],
    [".api.json", ".api.json"],
  ])("%j is named %j", (file, name) => expect(importedName(file)).toBe(name));

  it.each([
    [0, 'Imported "Flow".'],
    [1, 'Imported "Flow" with 1 warning.'],
    [3, 'Imported "Flow" with 3 warnings.'],
  ])("%d warnings", (warnings, message) => expect(importedMessage("Flow", warnings)).toBe(message));

  it.each<[string, string, string]>([
    ["flux2", "flux2", 'Created "New". Load it into ComfyUI from its row below.'],
    [
      "other",
      "flux2",
      `Created "New". The model filenames aren't recognized as FLUX.2, so set Draft/Final steps on its row to turn the Quality control on.`,
    ],
    ["sdxl", "flux2", 'Created "New". Heads up: the model filenames read as SDXL, not FLUX.2 — double-check the picked files if renders fail.'],
  ])("detected %s after choosing %s", (detected, chosen, message) => {
    const created = workflow("n", { name: "New", profile: { family: detected, draftSteps: null, finalSteps: null, verified: false } });
    expect(createdMessage(created, chosen)).toBe(message);
  });
});
