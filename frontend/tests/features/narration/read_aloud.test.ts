import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TtsStatus } from "../../../src/bindings/types";
import { ReadAloud, type ReadAloudState } from "../../../src/features/narration/read_aloud";
import { sentenceFor } from "../../../src/features/shell/error_sentences";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { deferred } from "./fixtures";

let fake: FakeIpc;
let reader: ReadAloud;
let speaking: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  speaking = true;
  fake = installFakeIpc()
    .answer("zarozav_status", (): TtsStatus => ({ status: "ready" }))
    .answer("zarozav_stop_message", () => null)
    .answer("stop_speaking", () => null)
    .answer("speak_text", () => null)
    .answer("is_speaking", () => speaking);
  reader = new ReadAloud(() => "linux");
});

afterEach(() => {
  reader.dispose();
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const marks = (): Omit<ReadAloudState, "error"> => {
  const { speakingMessageId, generatingMessageId } = reader.getSnapshot();
  return { speakingMessageId, generatingMessageId };
};

/** The engine reads until the returned resolver is called. */
function engineReads(): Array<() => void> {
  const endings: Array<() => void> = [];
  fake.answer("zarozav_speak_message", () => {
    const reading = deferred<null>();
    endings.push(() => reading.resolve(null));
    return reading.promise;
  });
  return endings;
}

describe("ReadAloud with the speech engine", () => {
  it("follows the engine's notices for the message being read, with the chosen chat voice", async () => {
    engineReads();
    localStorage.setItem("chatTtsVoice", "bf_emma");
    void reader.speak("m1", "Hello there.");
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: "m1" });
    await settle();
    expect(fake.calls.find((call) => call.name === "zarozav_speak_message")?.args).toEqual({ text: "Hello there.", voice: "bf_emma", speed: 1 });

    reader.notice({ phase: "playing" });
    expect(marks()).toEqual({ speakingMessageId: "m1", generatingMessageId: null });
    reader.notice({ phase: "generating", chunk: 2, total: 3 });
    expect(marks()).toEqual({ speakingMessageId: "m1", generatingMessageId: null });
    reader.notice({ phase: "generating", chunk: 1, total: 3 });
    expect(marks()).toEqual({ speakingMessageId: "m1", generatingMessageId: "m1" });
    reader.notice({ phase: "done" });
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: null });
    reader.notice({ phase: "playing" });
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: null });
  });

  it("reads with the default voice when none is chosen", async () => {
    engineReads();
    void reader.speak("m1", "Hi.");
    await settle();
    expect(fake.calls.find((call) => call.name === "zarozav_speak_message")?.args).toMatchObject({ voice: "am_michael" });
  });

  it.each(["speaking", "generating"])("stops a message pressed again while %s", async (phase) => {
    engineReads();
    void reader.speak("m1", "Hi.");
    await settle();
    if (phase === "speaking") reader.notice({ phase: "playing" });
    const stopsBefore = fake.callsOf("zarozav_stop_message");
    void reader.speak("m1", "Hi.");
    await settle();
    expect(fake.callsOf("zarozav_stop_message")).toBe(stopsBefore + 1);
    expect(fake.callsOf("zarozav_speak_message")).toBe(1);
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: null });
    // The engine's late notices belong to no message any more.
    reader.notice({ phase: "playing" });
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: null });
  });

  it("lets a second message take over from the first, whose late answers change nothing", async () => {
    const endings = engineReads();
    fake.answer("zarozav_speak_message", () => {
      if (endings.length === 0) {
        endings.push(() => undefined);
        return Promise.reject("first reading torn down");
      }
      return new Promise(() => undefined);
    });
    const first = reader.speak("m1", "First.");
    reader.notice({ phase: "playing" });
    void reader.speak("m2", "Second.");
    expect(fake.callsOf("zarozav_stop_message")).toBe(2);
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: "m2" });
    await first;
    await settle();
    expect(reader.getSnapshot().error).toBeNull();
    expect(marks()).toEqual({ speakingMessageId: null, generatingMessageId: "m2" });
    reader.notice({ phase: "playing" });
    expect(marks()).toEqual({ speakingMessageId: "m2", generatingMessageId: null });
  });

  it("shows the sentence of an engine error for five seconds", async () => {
    fake.answer("zarozav_speak_message", () => {
      throw "Invalid input: voice bf_nobody is not installed";
    });
    const sentence = sentenceFor("Invalid input: voice bf_nobody is not installed");
    await reader.speak("m1", "Hi.");
    expect(reader.getSnapshot()).toEqual({ speakingMessageId: null, generatingMessageId: null, error: sentence });
    vi.advanceTimersByTime(4999);
    expect(reader.getSnapshot().error).toBe(sentence);
    vi.advanceTimersByTime(1);
    expect(reader.getSnapshot().error).toBeNull();
  });

  it("names a missing system player by what the engine lacked", async () => {
    fake.answer("zarozav_speak_message", () => {
      throw rejectionWithKind("No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", "unavailable", { what: "audio_player" });
    });
    await reader.speak("m1", "Hi.");
    expect(reader.getSnapshot().error).toBe(
      "No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.",
    );
  });

  it("clears a shown error at the next request", async () => {
    fake.answer("zarozav_speak_message", () => Promise.reject(new Error("x")));
    await reader.speak("m1", "Hi.");
    engineReads();
    void reader.speak("m2", "Hi.");
    expect(reader.getSnapshot().error).toBeNull();
  });

  it("stops the engine and the system voice when it goes away while reading", async () => {
    engineReads();
    void reader.speak("m1", "Hi.");
    await settle();
    const before = { engine: fake.callsOf("zarozav_stop_message"), system: fake.callsOf("stop_speaking") };
    reader.dispose();
    await settle();
    expect({ engine: fake.callsOf("zarozav_stop_message"), system: fake.callsOf("stop_speaking") }).toEqual({ engine: before.engine + 1, system: before.system + 1 });
  });
});

describe("ReadAloud with the system voice", () => {
  it.each([
    ["not ready", () => ({ status: "loading" })],
    ["failing", () => {
      throw "engine state unavailable";
    }],
  ])("reads with the system voice when the engine is %s, until is_speaking answers false", async (_case, status) => {
    fake.answer("zarozav_status", status);
    await reader.speak("m1", "Plain words.");
    expect(fake.calls.find((call) => call.name === "speak_text")?.args).toEqual({ text: "Plain words." });
    expect(fake.callsOf("zarozav_speak_message")).toBe(0);
    expect(reader.getSnapshot()).toEqual({ speakingMessageId: "m1", generatingMessageId: null, error: null });

    // From 1500 ms on, is_speaking is asked every 500 ms.
    vi.advanceTimersByTime(1500 + 500 - 1);
    expect(fake.callsOf("is_speaking")).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(fake.callsOf("is_speaking")).toBe(1);
    expect(marks().speakingMessageId).toBe("m1");

    speaking = false;
    await vi.advanceTimersByTimeAsync(499);
    expect(fake.callsOf("is_speaking")).toBe(1);
    expect(marks().speakingMessageId).toBe("m1");
    await vi.advanceTimersByTimeAsync(1);
    expect(marks().speakingMessageId).toBeNull();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fake.callsOf("is_speaking")).toBe(2);
  });

  it("stops speaking when the system voice cannot start", async () => {
    fake.answer("zarozav_status", () => ({ status: "idle" })).answer("speak_text", () => {
      throw "no speech program";
    });
    await reader.speak("m1", "Hi.");
    await settle();
    expect(marks().speakingMessageId).toBeNull();
    await vi.advanceTimersByTimeAsync(2500);
    expect(fake.callsOf("is_speaking")).toBe(0);
  });

  it("stops the system voice and its polling when the message is pressed again", async () => {
    fake.answer("zarozav_status", () => ({ status: "idle" }));
    await reader.speak("m1", "Hi.");
    void reader.speak("m1", "Hi.");
    expect(fake.callsOf("stop_speaking")).toBe(2);
    expect(marks().speakingMessageId).toBeNull();
    await vi.advanceTimersByTimeAsync(2500);
    expect(fake.callsOf("is_speaking")).toBe(0);
  });
});
