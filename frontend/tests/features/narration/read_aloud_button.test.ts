// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MessageList } from "../../../src/features/chat/message_list";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { message } from "../chat/fixtures";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc()
    .answer("get_platform", () => "linux")
    .answer("zarozav_status", () => ({ status: "ready" }))
    .answer("zarozav_stop_message", () => null)
    .answer("stop_speaking", () => null)
    .answer("zarozav_speak_message", () => new Promise(() => undefined));
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

beforeEach(() => view.render(createElement(MessageList, { messages: [message("m1", "user", "Tell me."), message("m2", "assistant", "  Once upon a time.  ")], pending: null, conversations: [], onOpenSource: () => undefined })));

const reader = (messageId: string) => {
  const found = view.host.querySelector<HTMLButtonElement>(`[data-message="${messageId}"] button[title]`);
  if (found === null) throw new Error(`no read-aloud button on ${messageId}`);
  return found;
};

describe("the read-aloud button", () => {
  it("follows the engine's notices from preparing to speaking to done, and stops when pressed while speaking", async () => {
    await act(async () => {
      reader("m2").click();
      await settle();
    });
    expect(fake.calls.find((call) => call.name === "zarozav_speak_message")?.args).toEqual({ text: "Once upon a time.", voice: "am_michael", speed: 1 });
    expect([reader("m1").title, reader("m2").title]).toEqual(["Read aloud", "Generating audio"]);

    act(() => fake.send("zarozav-message:status", { phase: "playing" }));
    expect(reader("m2").title).toBe("Stop speaking");
    act(() => fake.send("zarozav-message:status", { phase: "done" }));
    expect(reader("m2").title).toBe("Read aloud");

    await act(async () => {
      reader("m2").click();
      await settle();
    });
    act(() => fake.send("zarozav-message:status", { phase: "playing" }));
    const stops = fake.callsOf("zarozav_stop_message");
    await act(async () => {
      reader("m2").click();
      await settle();
    });
    expect(fake.callsOf("zarozav_stop_message")).toBe(stops + 1);
    expect(reader("m2").title).toBe("Read aloud");
  });

  it("shows a read-aloud error over the list", async () => {
    fake.answer("zarozav_speak_message", () => {
      throw "Invalid input: Voice not installed";
    });
    await act(async () => {
      reader("m2").click();
      await settle();
    });
    expect(view.host.querySelector(".chat-messages__tts-error")?.textContent).toBe("Voice not installed");
  });
});
