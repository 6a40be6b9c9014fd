// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioPeaks } from "../../../src/bindings/types";
import { WaveformPlayer, type WaveformPlayerProps } from "../../../src/features/narration/waveform_player";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { deferred } from "./fixtures";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc()
    .answer("get_platform", () => "linux")
    .answer("read_audio_peaks", (): AudioPeaks => ({ peaks: [0.2, 0.4], durationSecs: 3 }))
    .answer("stop_audio_native", () => null);
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

async function flush(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 6; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function show(props: WaveformPlayerProps): Promise<void> {
  act(() => view.root.render(createElement(WaveformPlayer, props)));
  await flush();
}

const play = () => {
  const found = view.host.querySelector<HTMLButtonElement>(".narration-wave__play");
  if (found === null) throw new Error("no play button");
  return found;
};

describe("WaveformPlayer", () => {
  it("shows nothing and reads nothing without a file", async () => {
    await show({ filePath: null });
    expect(view.host.innerHTML).toBe("");
    expect(fake.callsOf("read_audio_peaks")).toBe(0);
  });

  it("reads the peaks in 1000 buckets and plays the clip natively, stopping it on a second press", async () => {
    const playback = deferred<null>();
    fake.answer("play_audio_native", () => playback.promise);
    await show({ filePath: "/audio/p1.wav", height: 32 });
    expect(fake.calls.find((call) => call.name === "read_audio_peaks")?.args).toEqual({ filePath: "/audio/p1.wav", buckets: 1000 });
    expect(play().disabled).toBe(false);
    expect(view.host.querySelector<HTMLElement>(".narration-wave__area")?.style.height).toBe("32px");

    act(() => play().click());
    await flush();
    expect(fake.calls.find((call) => call.name === "play_audio_native")?.args).toEqual({ filePath: "/audio/p1.wav", skipCleanup: true });
    expect(play().getAttribute("aria-label")).toBe("Stop");

    act(() => play().click());
    await flush();
    expect(fake.callsOf("stop_audio_native")).toBeGreaterThan(0);
    playback.resolve(null);
    await flush();
    expect(play().getAttribute("aria-label")).toBe("Play");
  });

  it("returns to idle when native playback fails", async () => {
    fake.answer("play_audio_native", () => {
      throw "no audio device";
    });
    await show({ filePath: "/audio/p1.wav" });
    act(() => play().click());
    await flush();
    expect(play().getAttribute("aria-label")).toBe("Play");
    expect(play().disabled).toBe(false);
  });

  it.each([
    ["its peaks cannot be read", { filePath: "/audio/gone.wav" }, () => fake.answer("read_audio_peaks", () => Promise.reject("No such file"))],
    ["it is disabled", { filePath: "/audio/p1.wav", disabled: true }, () => fake],
  ])("keeps the button disabled when %s", async (_case, props, setUp) => {
    setUp();
    await show(props);
    expect(play().disabled).toBe(true);
  });

  it("drops the peaks of a clip that was replaced while they were read", async () => {
    const first = deferred<AudioPeaks>();
    const second = deferred<AudioPeaks>();
    fake.answer("read_audio_peaks", (args) => (args.filePath === "/audio/a.wav" ? first.promise : second.promise));
    await show({ filePath: "/audio/a.wav" });
    await show({ filePath: "/audio/b.wav" });
    first.resolve({ peaks: [0.1], durationSecs: 1 });
    await flush();
    expect(play().disabled).toBe(true);
    second.resolve({ peaks: [0.3], durationSecs: 2 });
    await flush();
    expect(play().disabled).toBe(false);
  });
});
