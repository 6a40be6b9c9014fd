import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ComfySettings, ComfyWorkflowInfo } from "../../../src/bindings/types";
import { ComfyPanelController, type Confirm } from "../../../src/features/comfy/comfy_panel_controller";
import { coordinationSummary } from "../../../src/features/comfy/comfy_readings";
import { onComfySettingsChanged } from "../../../src/features/comfy/comfy_settings_events";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { connection, freed, gpu, settings, workflow } from "./fixtures";

const FAILED = (name: string) => `command \`${name}\` failed unexpectedly`;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

let fake: FakeIpc;
let stored: ComfySettings;
let library: ComfyWorkflowInfo[];
let announced: number;
let leave: () => void;
let confirmAnswer: boolean;
const confirm: Confirm = vi.fn(async () => confirmAnswer);

// The native side as far as the panel sees it: settings stored whole, a library, push states.
beforeEach(() => {
  stored = settings();
  library = [workflow("a"), workflow("b", { name: "Portraits" })];
  confirmAnswer = true;
  announced = 0;
  leave = onComfySettingsChanged(() => (announced += 1));
  console.error = vi.fn();
  fake = installFakeIpc()
    .answer("comfy_get_settings", () => stored)
    .answer("comfy_list_workflows", () => library)
    .answer("comfy_save_settings", (args) => (stored = args.settings as ComfySettings))
    .answer("comfy_gpu_status", () => {
      throw FAILED("comfy_gpu_status");
    })
    .answer("comfy_workflow_push_status", () => ({
      ok: true,
      error: null,
      entries: library.map((flow) => ({ workflowId: flow.id, state: "absent" })),
    }));
});

afterEach(() => {
  leave();
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const savedSettings = () => fake.calls.filter((call) => call.name === "comfy_save_settings").map((call) => call.args.settings as ComfySettings);

async function opened(): Promise<ComfyPanelController> {
  const controller = new ComfyPanelController(confirm);
  await controller.open();
  return controller;
}

describe("opening the panel", () => {
  it("reads settings and library together, then the instance's GPU and push states", async () => {
    stored = settings({ minFreeBeforeRenderMb: 40960 });
    library.push(workflow("clip", { bindings: { ...workflow("x").bindings, outputKind: "video" } }));
    const controller = await opened();
    expect(fake.calls.slice(0, 2).map((call) => call.name)).toEqual(["comfy_get_settings", "comfy_list_workflows"]);
    const state = controller.getSnapshot();
    expect(state.workflows.map((flow) => flow.id)).toEqual(["a", "b"]);
    expect([state.addressField, state.headroomField]).toEqual(["http://10.0.0.5:8188", "40"]);
    expect(state.pushStates).toEqual({ a: "absent", b: "absent", clip: "absent" });
    // The GPU reading fails: the line says why.
    expect(state.gpu).toEqual({ ok: false, error: FAILED("comfy_gpu_status") });
    expect(state.error).toBeNull();
  });

  it("asks an instance nothing without an address", async () => {
    stored = settings({ baseUrl: "" });
    await opened();
    expect(fake.calls.map((call) => call.name).sort()).toEqual(["comfy_get_settings", "comfy_list_workflows"]);
  });

  it("shows a failed read as the panel's error and keeps the other", async () => {
    fake.answer("comfy_list_workflows", () => {
      throw "Not found: workflows folder";
    });
    const controller = await opened();
    expect(controller.getSnapshot().error).toBe("Not found: workflows folder");
    expect(controller.getSnapshot().settings).toEqual(stored);
  });

  it("hides push affordances when the instance's states cannot be read", async () => {
    fake.answer("comfy_workflow_push_status", () => ({ ok: false, error: "unreachable", entries: [] }));
    expect((await opened()).getSnapshot().pushStates).toBeNull();
  });

  it("changes nothing when an answer arrives after the panel closed", async () => {
    const late = deferred<ComfySettings>();
    fake.answer("comfy_get_settings", () => late.promise);
    const controller = new ComfyPanelController(confirm);
    const opening = controller.open();
    controller.dispose();
    late.resolve(settings({ baseUrl: "http://late:8188" }));
    await opening;
    expect(controller.getSnapshot().addressField).toBe("");
  });
});

describe("saving", () => {
  it("sends the whole settings with the change, is busy meanwhile and announces the result", async () => {
    stored = settings({ figcountEnabled: true, defaultVideoWorkflowId: "v", enabled: false });
    const controller = await opened();
    const answer = deferred<ComfySettings>();
    fake.answer("comfy_save_settings", (args) => answer.promise.then(() => (stored = args.settings as ComfySettings)));
    const saving = controller.save({ enabled: true });
    expect(controller.getSnapshot().busy).toBe("saving");
    answer.resolve(stored);
    expect(await saving).toBe(true);
    expect(savedSettings()).toEqual([{ ...settings({ figcountEnabled: true, defaultVideoWorkflowId: "v" }), enabled: true }]);
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", settings: { enabled: true } });
    expect(announced).toBe(1);
  });

  it("keeps the settings and says why when the save fails", async () => {
    const controller = await opened();
    fake.answer("comfy_save_settings", () => {
      throw "Invalid input: baseUrl must use http or https";
    });
    expect(await controller.save({ baseUrl: "ftp://x" })).toBe(false);
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", settings: stored, error: "Invalid input: baseUrl must use http or https" });
    expect(announced).toBe(0);
  });

  it("refreshes the address field only when the saved address changed", async () => {
    const controller = await opened();
    controller.setAddressField("http://typing-in-progress");
    await controller.save({ enabled: false });
    expect(controller.getSnapshot().addressField).toBe("http://typing-in-progress");
    // The native side stores the address normalised; the field shows what was stored.
    fake.answer("comfy_save_settings", (args) => (stored = { ...(args.settings as ComfySettings), baseUrl: "http://10.0.0.9:8188" }));
    controller.setAddressField("  http://10.0.0.9:8188/  ");
    await controller.saveAddress();
    expect(savedSettings().at(-1)?.baseUrl).toBe("http://10.0.0.9:8188/");
    expect(controller.getSnapshot().addressField).toBe("http://10.0.0.9:8188");
  });

  it("pins a workflow or goes back to the automatic choice", async () => {
    const controller = await opened();
    await controller.pin("b");
    await controller.pin(null);
    expect(savedSettings().map((saved) => saved.defaultWorkflowId)).toEqual(["b", null]);
  });

  it("replaces a workflow's override or removes it", async () => {
    stored = settings({ workflowOverrides: { a: { draftSteps: 4, finalSteps: 20 } } });
    const controller = await opened();
    await controller.setOverride("b", { draftSteps: 10, finalSteps: null });
    await controller.setOverride("a", { draftSteps: 6, finalSteps: 24 });
    await controller.setOverride("b", null);
    expect(savedSettings().map((saved) => saved.workflowOverrides)).toEqual([
      { a: { draftSteps: 4, finalSteps: 20 }, b: { draftSteps: 10, finalSteps: null } },
      { a: { draftSteps: 6, finalSteps: 24 }, b: { draftSteps: 10, finalSteps: null } },
      { a: { draftSteps: 6, finalSteps: 24 } },
    ]);
  });
});

describe("the free-VRAM headroom", () => {
  it.each<[string, number | null, string, number | null | "none", string]>([
    ["0 unsets it", 40960, "0", null, ""],
    ["a new value", null, "24", 24576, "24"],
    ["the saved value again", 24576, "24", "none", "24"],
    ["empty when already unset", null, "", "none", ""],
    ["not a number goes back", 40960, "abc", "none", "40"],
    ["negative goes back", null, "-1", "none", ""],
  ])("%s", async (_case, saved, typed, sent, field) => {
    stored = settings({ coordinateGpu: true, minFreeBeforeRenderMb: saved });
    const controller = await opened();
    const gpuReads = fake.callsOf("comfy_gpu_status");
    controller.setHeadroomField(typed);
    await controller.commitHeadroom();
    expect(savedSettings().map((next) => next.minFreeBeforeRenderMb)).toEqual(sent === "none" ? [] : [sent]);
    expect(controller.getSnapshot().headroomField).toBe(field);
    expect(fake.callsOf("comfy_gpu_status") - gpuReads).toBe(sent === "none" ? 0 : 1);
  });

  it("reads the default headroom in the summary once 0 is stored as unset", async () => {
    stored = settings({ coordinateGpu: true, minFreeBeforeRenderMb: 40960 });
    const controller = await opened();
    controller.setHeadroomField("0");
    await controller.commitHeadroom();
    expect(coordinationSummary(controller.getSnapshot().settings)).toBe("on · 32.0 GB headroom");
  });

  it("reads the new instance once its address is saved, not the one it replaced", async () => {
    stored = settings({ baseUrl: "http://10.0.0.5:8188" });
    fake.answer("comfy_gpu_status", () => gpu({ baseUrl: stored.baseUrl }));
    const controller = await opened();
    controller.setAddressField("http://10.0.0.9:8188");
    await controller.saveAddress();
    expect(controller.getSnapshot().gpu).toEqual({ ok: true, info: gpu({ baseUrl: "http://10.0.0.9:8188" }) });
    fake.answer("comfy_workflow_push_status", () => ({ ok: true, error: null, entries: [{ workflowId: "a", state: "current" }] }));
    controller.setAddressField("http://10.0.0.7:8188");
    await controller.saveAddress();
    expect(controller.getSnapshot().pushStates).toEqual({ a: "current" });
    // An address cleared asks no instance anything.
    const asked = fake.callsOf("comfy_gpu_status");
    controller.setAddressField("");
    await controller.saveAddress();
    expect(fake.callsOf("comfy_gpu_status")).toBe(asked);
  });

  it("rereads the GPU after coordination is switched, not after a refused save", async () => {
    const controller = await opened();
    const before = fake.callsOf("comfy_gpu_status");
    await controller.setCoordinateGpu(true);
    expect(fake.callsOf("comfy_gpu_status")).toBe(before + 1);
    fake.answer("comfy_save_settings", () => {
      throw "disk full";
    });
    await controller.setCoordinateGpu(false);
    expect(fake.callsOf("comfy_gpu_status")).toBe(before + 1);
  });
});

describe("the instance", () => {
  it("tests the trimmed address while busy, without saving it", async () => {
    const controller = await opened();
    const answer = deferred<unknown>();
    fake.answer("comfy_test_connection", () => answer.promise);
    controller.setAddressField("  http://10.0.0.7:8188  ");
    const testing = controller.testConnection();
    expect(controller.getSnapshot().busy).toBe("testing");
    answer.resolve(connection({ version: "0.3.40" }));
    await testing;
    expect(fake.calls.find((call) => call.name === "comfy_test_connection")?.args).toEqual({ baseUrl: "http://10.0.0.7:8188" });
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", testLine: { ok: true, text: "ComfyUI 0.3.40 at http://10.0.0.7:8188" } });
    expect(savedSettings()).toEqual([]);
  });

  it("shows the last test's result, not a failed reading from before it", async () => {
    const unreachable = "Could not reach http://10.0.0.5:8188: Connection refused";
    fake.answer("comfy_gpu_status", () => {
      throw unreachable;
    });
    const controller = await opened();
    expect(controller.getSnapshot().gpu).toEqual({ ok: false, error: unreachable });
    // ComfyUI is started; the next test reaches it and so does the GPU reading.
    fake.answer("comfy_test_connection", () => connection({ version: "0.3.40" })).answer("comfy_gpu_status", () => gpu());
    await controller.testConnection();
    const state = controller.getSnapshot();
    expect(state.testLine).toEqual({ ok: true, text: "ComfyUI 0.3.40 at http://10.0.0.5:8188" });
    expect(state.gpu).toEqual({ ok: true, info: gpu() });
  });

  // A line under an address it did not test would say the wrong thing in either direction.
  it.each([
    ["a good test", connection({ version: "0.3.40" })],
    ["a failed test", connection({ ok: false, error: "Could not reach http://10.0.0.5:8188: Connection refused" })],
  ])("clears %s's line when the address is edited", async (_case, answer) => {
    fake.answer("comfy_test_connection", () => answer);
    const controller = await opened();
    await controller.testConnection();
    expect(controller.getSnapshot().testLine).not.toBeNull();
    controller.setAddressField("http://10.0.0.9:8188");
    expect(controller.getSnapshot().testLine).toBeNull();
  });

  it("drops a test's answer that arrives after the address was edited", async () => {
    const controller = await opened();
    const answer = deferred<unknown>();
    fake.answer("comfy_test_connection", () => answer.promise);
    const testing = controller.testConnection();
    controller.setAddressField("http://10.0.0.9:8188");
    answer.resolve(connection({ version: "0.3.40" }));
    await testing;
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", testLine: null });
  });

  it("frees memory only once confirmed, and shows a failed command as an error", async () => {
    const controller = await opened();
    confirmAnswer = false;
    await controller.freeMemory();
    expect(fake.callsOf("comfy_free_models")).toBe(0);

    confirmAnswer = true;
    fake.answer("comfy_free_models", () => {
      throw FAILED("comfy_free_models");
    });
    const before = fake.callsOf("comfy_gpu_status");
    await controller.freeMemory();
    expect(fake.calls.find((call) => call.name === "comfy_free_models")?.args).toEqual({ confirmIdle: true });
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", freeLine: { tone: "error", text: FAILED("comfy_free_models") } });
    expect(fake.callsOf("comfy_gpu_status")).toBe(before + 1);

    fake.answer("comfy_free_models", () => freed({ freed: true, vramFreeBeforeMb: 1024, vramFreeAfterMb: 2048 }));
    fake.answer("comfy_gpu_status", () => gpu({ vramFreeMb: 2048 }));
    await controller.freeMemory();
    expect(controller.getSnapshot().freeLine).toEqual({ tone: "ok", text: "Freed GPU memory — 1.0 GB free before, 2.0 GB now." });
    expect(controller.getSnapshot().gpu).toEqual({ ok: true, info: gpu({ vramFreeMb: 2048 }) });
  });
});

describe("the workflow library", () => {
  it("imports a file under its name, then reloads the list and the push states", async () => {
    const controller = await opened();
    fake.answer("comfy_import_workflow", (args) => {
      library.push(workflow("c", { name: args.name as string }));
      return workflow("c", { name: args.name as string, warnings: ["no tol:params node"] });
    });
    await controller.importFile("my flow.api.json", '{"1":{}}');
    expect(fake.calls.find((call) => call.name === "comfy_import_workflow")?.args).toEqual({ name: "my flow", apiJson: '{"1":{}}', uiJson: null });
    const state = controller.getSnapshot();
    expect(state.workflows.map((flow) => flow.name)).toEqual(["Flow a", "Portraits", "my flow"]);
    expect(state.pushStates).toMatchObject({ c: "absent" });
    expect(state).toMatchObject({ busy: "none", info: 'Imported "my flow" with 1 warning.', error: null });
    expect(announced).toBe(1);
  });

  it("shows a refused import and changes nothing", async () => {
    const controller = await opened();
    fake.answer("comfy_import_workflow", () => {
      throw "This is a ComfyUI save file, not an API export.";
    });
    await controller.importFile("flow.json", "{}");
    expect(controller.getSnapshot()).toMatchObject({ busy: "none", error: "This is a ComfyUI save file, not an API export.", info: null });
    expect(controller.getSnapshot().workflows).toHaveLength(2);
    expect(announced).toBe(0);
  });

  it("marks a pushed workflow current at once and runs one push at a time", async () => {
    const controller = await opened();
    const answer = deferred<unknown>();
    fake.answer("comfy_push_workflow", () => answer.promise);
    const pushing = controller.push("a");
    await controller.push("b");
    expect(controller.getSnapshot().pushing).toBe("a");
    answer.resolve({ outcome: "loaded", file: "tolvane/flow-a.json" });
    // The reread still reports the old state; the row keeps what the push established until then.
    const reread = deferred<unknown>();
    fake.answer("comfy_workflow_push_status", () => reread.promise);
    await settle();
    expect(controller.getSnapshot().pushStates).toMatchObject({ a: "current", b: "absent" });
    reread.resolve({ ok: true, error: null, entries: [{ workflowId: "a", state: "current" }, { workflowId: "b", state: "absent" }] });
    await pushing;
    expect(fake.calls.filter((call) => call.name === "comfy_push_workflow").map((call) => call.args)).toEqual([{ workflowId: "a" }]);
    expect(controller.getSnapshot().pushing).toBeNull();
  });

  it("shows a failed push on its row and clears it on the next try", async () => {
    const controller = await opened();
    fake.answer("comfy_push_workflow", () => {
      throw "The instance lacks the node class LoraLoader.";
    });
    await controller.push("b");
    expect(controller.getSnapshot()).toMatchObject({ pushing: null, rowErrors: { b: "The instance lacks the node class LoraLoader." }, pushStates: { b: "absent" } });
    fake.answer("comfy_push_workflow", () => ({ outcome: "loaded", file: "f" }));
    await controller.push("b");
    expect(controller.getSnapshot().rowErrors).toEqual({});
  });

  it.each<[string, Partial<ComfySettings>, Array<Partial<ComfySettings>>, number]>([
    ["the pinned one goes back to Auto without its override", { defaultWorkflowId: "a", workflowOverrides: { a: { draftSteps: 5, finalSteps: 9 }, b: { draftSteps: 1, finalSteps: 2 } } }, [{ defaultWorkflowId: null, workflowOverrides: { b: { draftSteps: 1, finalSteps: 2 } } }], 1],
    ["one with an override loses it", { defaultWorkflowId: "b", workflowOverrides: { a: { draftSteps: 5, finalSteps: 9 } } }, [{ defaultWorkflowId: "b", workflowOverrides: {} }], 1],
    ["any other is only announced", { defaultWorkflowId: "b" }, [], 1],
  ])("deleting: %s", async (_case, fields, saves, announcements) => {
    stored = settings(fields);
    const controller = await opened();
    fake.answer("comfy_delete_workflow", (args) => {
      library = library.filter((flow) => flow.id !== args.id);
      return null;
    });
    await controller.remove(workflow("a", { name: "Flow a" }));
    expect(confirm).toHaveBeenLastCalledWith({
      title: "Delete workflow?",
      message: 'Remove "Flow a" from the library? Generations already rendered with it keep their images.',
      confirmLabel: "Delete",
      confirmVariant: "danger",
    });
    expect(controller.getSnapshot().workflows.map((flow) => flow.id)).toEqual(["b"]);
    expect(savedSettings()).toEqual(saves.map((change) => ({ ...settings(fields), ...change })));
    expect(announced).toBe(announcements);
  });

  it("deletes nothing unless confirmed, and shows a refused deletion", async () => {
    const controller = await opened();
    fake.answer("comfy_delete_workflow", () => {
      throw "Not found: workflow a";
    });
    confirmAnswer = false;
    await controller.remove(workflow("a"));
    expect(fake.callsOf("comfy_delete_workflow")).toBe(0);
    confirmAnswer = true;
    await controller.remove(workflow("a"));
    expect(controller.getSnapshot().error).toBe("Not found: workflow a");
    expect(savedSettings()).toEqual([]);
  });

  it("reloads after a creation and compares the detected family with the chosen one", async () => {
    const controller = await opened();
    const created = workflow("n", { name: "FLUX.2 — subject", profile: { family: "sdxl", draftSteps: 20, finalSteps: 30, verified: false } });
    library.push(created);
    await controller.created(created, "flux2");
    expect(controller.getSnapshot().workflows.map((flow) => flow.id)).toEqual(["a", "b", "n"]);
    expect(controller.getSnapshot().info).toBe(
      'Created "FLUX.2 — subject". Heads up: the model filenames read as SDXL, not FLUX.2 — double-check the picked files if renders fail.',
    );
    expect(announced).toBe(1);
  });
});
