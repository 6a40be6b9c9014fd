import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatRefusalInfo, GpuWaiting, RenderRefusalInfo } from "../../../src/bindings/types";
import { GpuContentionService, refusalOf, type CommandFailure } from "../../../src/features/gpu/gpu_contention_service";
import { ConfirmService, type ConfirmRequest } from "../../../src/features/shell/confirm_service";
import { ToastService, type Toast } from "../../../src/features/shell/toast_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderRefusal } from "./fixtures";

let fake: FakeIpc;
let toasts: Toast[];
let errors: ReturnType<typeof vi.spyOn>;
let offToasts: () => void;

beforeEach(() => {
  fake = installFakeIpc();
  toasts = [];
  offToasts = ToastService.on("show", (toast) => toasts.push(toast));
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  offToasts();
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

function waiting(poolHost: string, kind: GpuWaiting["waiting"] = "chat_behind_render"): GpuWaiting {
  return { poolHost, waiting: kind, sinceMs: 0, timeoutMs: 1_800_000 };
}

/** The dialog on screen once the service has asked. */
async function dialog(): Promise<ConfirmRequest> {
  await settle();
  const request = ConfirmService.current();
  if (request === null) throw new Error("no dialog is open");
  return request;
}

describe("waiting map", () => {
  it("keeps one record per host from its waiting event to its resolution", async () => {
    const service = new GpuContentionService();
    const seen: GpuWaiting[][] = [];
    service.subscribe((list) => seen.push(list));
    await settle();
    fake.send("gpu:waiting", waiting("a:1"));
    fake.send("gpu:waiting", waiting("b:1", "render_behind_chat"));
    fake.send("gpu:waiting", { ...waiting("a:1"), sinceMs: 4000 });
    fake.send("gpu:waiting-resolved", { poolHost: "b:1", waiting: "render_behind_chat", waitedMs: 900, resolved: true });
    fake.send("gpu:waiting-resolved", { poolHost: "nobody:1", waiting: "chat_behind_render", waitedMs: 0, resolved: false });
    expect(seen.map((list) => list.map((record) => `${record.poolHost}@${record.sinceMs}`))).toEqual([
      ["a:1@0"],
      ["a:1@0", "b:1@0"],
      ["a:1@4000", "b:1@0"],
      ["a:1@4000"],
    ]);
    expect(service.getWaiting()).toBe(seen.at(-1));
  });

  it("registers once however many views subscribe", async () => {
    const service = new GpuContentionService();
    service.subscribe(() => {});
    service.subscribe(() => {});
    await settle();
    expect(fake.listenerCount("gpu:waiting")).toBe(1);
    expect(fake.listenerCount("gpu:waiting-resolved")).toBe(1);
  });

  it("undoes a half registration, logs it once and tries again on the next subscribe", async () => {
    const listen = fake.listen.bind(fake);
    const failing = vi.spyOn(fake, "listen").mockImplementation((name, handler) =>
      name === "gpu:waiting-resolved" ? Promise.reject("listener table full") : listen(name, handler),
    );
    const service = new GpuContentionService();
    service.subscribe(() => {});
    await settle();
    service.subscribe(() => {});
    await settle();
    expect(fake.listenerCount("gpu:waiting")).toBe(0);
    expect(errors.mock.calls.filter((call: unknown[]) => call[0] === "[gpu-contention] event registration failed:")).toEqual([
      ["[gpu-contention] event registration failed:", "listener table full"],
    ]);
    failing.mockRestore();
    service.subscribe(() => {});
    await settle();
    fake.send("gpu:waiting", waiting("a:1"));
    expect(service.getWaiting()).toEqual([waiting("a:1")]);
  });
});

describe("refused chat send", () => {
  const refusal: ChatRefusalInfo = {
    providerId: "p1",
    poolHost: "10.0.0.5:8188",
    reason: "gpu_busy_rendering",
    message: "The GPU on 10.0.0.5:8188 is rendering an image.",
  };

  it("asks with the three choices and the explanation under the refusal's own sentence", async () => {
    const service = new GpuContentionService();
    const answer = service.askAboutRefusedSend(refusal);
    const request = await dialog();
    expect(request.title).toBe("An image is rendering on 10.0.0.5:8188");
    expect(renderToStaticMarkup(request.message)).toBe(
      "The GPU on 10.0.0.5:8188 is rendering an image.<br/>Wait and your message sends as soon as the render finishes. Use cloud model sends this one message through Tolvane Cloud without changing your saved selection. Cancel render stops the render on that instance.",
    );
    expect(request.actions).toEqual([
      { id: "wait", label: "Wait for the render", variant: "primary" },
      { id: "cloud", label: "Use cloud model", variant: "secondary" },
      { id: "cancel_render", label: "Cancel render", variant: "danger" },
    ]);
    ConfirmService.respond(request.id, "cancel_render");
    expect(await answer).toBe("cancel_render");
  });

  it("answers dismiss when the dialog is closed, and titles another reason as a busy GPU", async () => {
    const service = new GpuContentionService();
    const other = { ...refusal, reason: "gpu_busy_training" } as unknown as ChatRefusalInfo;
    const answer = service.askAboutRefusedSend(other);
    const request = await dialog();
    expect(request.title).toBe("The GPU on 10.0.0.5:8188 is busy");
    ConfirmService.dismiss(request.id);
    expect(await answer).toBe("dismiss");
  });

  it.each<[string, CommandFailure, ChatRefusalInfo | null]>([
    ["a refusal with its record", { kind: "refused", record: refusal }, refusal],
    ["a refusal without a record", { kind: "refused" }, null],
    ["another kind", { kind: "internal", record: refusal }, null],
    ["a failure without a kind", {}, null],
  ])("reads the record of %s from the failed send itself", (_case, failure, expected) => {
    expect(refusalOf<ChatRefusalInfo>(failure)).toEqual(expected);
  });

  it("gives the park's outcome or null, and cancels a park without complaint", async () => {
    const service = new GpuContentionService();
    const outcome = { poolHost: "10.0.0.5:8188", resolved: true, cancelled: false, waitedMs: 5000 };
    fake.answer("gpu_wait_for_render", () => outcome);
    expect(await service.waitForRender("p1")).toEqual(outcome);
    fake.answer("gpu_wait_for_render", () => Promise.reject("Store error: locked"));
    expect(await service.waitForRender("p1")).toBeNull();
    await service.cancelWait("10.0.0.5:8188");
    expect(fake.calls.at(-1)).toEqual({ name: "gpu_cancel_wait", args: { poolHost: "10.0.0.5:8188" } });
    expect(toasts).toEqual([]);
  });
});

describe("cancelling a render", () => {
  it.each<[string, () => unknown, boolean, string[]]>([
    ["accepted", () => null, true, []],
    ["refused by ComfyUI", () => Promise.reject("Invalid input: ComfyUI is not configured"), false, ["Couldn't cancel the render. ComfyUI is not configured"]],
    ["failing with a path in the error", () => Promise.reject("I/O error: /home/u/x: denied"), false, ["Couldn't cancel the render. Something went wrong. Please try again."]],
  ])("%s", async (_case, answer, cancelled, shown) => {
    fake.answer("comfy_interrupt", answer);
    expect(await new GpuContentionService().cancelRender()).toBe(cancelled);
    expect(toasts.map((toast) => toast.message)).toEqual(shown);
  });
});

describe("render failure", () => {
  const refused = (record: RenderRefusalInfo): CommandFailure => ({ kind: "refused", record });

  it.each<[string, CommandFailure]>([
    ["an internal error", { kind: "internal" }],
    ["a text without a kind", {}],
  ])("is no refusal for %s, and asks the native side nothing more", async (_case, failure) => {
    expect(await new GpuContentionService().resolveRenderFailure(failure)).toBe("not-a-refusal");
    expect(fake.calls).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it.each<[string, string, "retry" | "stop"]>([
    ["keeps waiting", "keep_waiting", "retry"],
    ["cancels", "cancel", "stop"],
  ])("asks about a retryable refusal and the user %s", async (_case, action, outcome) => {
    const result = new GpuContentionService().resolveRenderFailure(refused(renderRefusal({ reason: "waiting_on_chat", waitedS: 45 })));
    const request = await dialog();
    expect(request.title).toBe("A chat reply is still streaming on 10.0.0.5:8188");
    expect(request.message).toContain("It waited 45s.");
    expect(request.actions.map((a) => [a.id, a.label, a.variant])).toEqual([
      ["cancel", "Cancel render", "secondary"],
      ["keep_waiting", "Keep waiting", "primary"],
    ]);
    ConfirmService.respond(request.id, action);
    expect(await result).toBe(outcome);
    expect(toasts).toEqual([]);
  });

  it("stops when the retry question is dismissed", async () => {
    const result = new GpuContentionService().resolveRenderFailure(refused(renderRefusal({ reason: "waiting_on_chat", waitedS: 45 })));
    ConfirmService.dismiss((await dialog()).id);
    expect(await result).toBe("stop");
  });

  it("explains a refusal that waiting cannot cure in a long toast and stops", async () => {
    expect(await new GpuContentionService().resolveRenderFailure(refused(renderRefusal({ reason: "keep_warm", remainingS: 214 })))).toBe("stop");
    expect(ConfirmService.current()).toBeNull();
    expect(toasts).toEqual([
      expect.objectContaining({
        message:
          "The chat model on 10.0.0.5:8188 was just loaded — A coordinated eviction woke it moments ago, so it wasn't put straight back to sleep. Try again in 3m 34s, or use Free GPU memory in Settings → Models → Remote — a button press bypasses the window.",
        duration: 9000,
      }),
    ]);
  });
});
