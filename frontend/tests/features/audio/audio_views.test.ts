// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemorySnapshot, SaveSpeakerInput } from "../../../src/bindings/types";
import { PlayAllPanel } from "../../../src/features/audio/play_all_panel";
import { playAllPlayer } from "../../../src/features/audio/play_all_player";
import { speakerService } from "../../../src/features/audio/speaker_service";
import { VoiceSettingsPanel } from "../../../src/features/audio/voice_settings_panel";
import { localTtsService } from "../../../src/features/engines/local_tts_service";
import { memoryService } from "../../../src/features/gpu/memory_service";
import { ConfirmService } from "../../../src/features/shell/confirm_service";
import { ToastService } from "../../../src/features/shell/toast_service";
import { AppEvents } from "../../../src/ipc/app_events";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";
import { service, snapshot } from "../gpu/fixtures";
import { speaker } from "./fixtures";

let fake: FakeIpc;
let toasts: string[];
let offToasts: () => void;
// The native player: a file plays until stop_audio_native ends it.
let endPlayback: () => void;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc()
    .answer("play_audio_native", () => new Promise((resolve) => (endPlayback = () => resolve(null))))
    .answer("stop_audio_native", () => {
      endPlayback?.();
      return null;
    });
  endPlayback = () => {};
  toasts = [];
  offToasts = ToastService.on("show", (toast) => toasts.push(toast.message));
});

afterEach(async () => {
  offToasts();
  await act(async () => {
    playAllPlayer.stop();
    await settle();
    playAllPlayer.setTracks([]);
  });
  speakerService.reset();
  memoryService.destroy();
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const view = renderHarness();

const render = view.render;

async function run(action: () => void): Promise<void> {
  await act(async () => {
    action();
    await settle();
  });
}

const buttons = () => [...view.host.querySelectorAll("button")];
function button(text: string): HTMLButtonElement {
  const found = buttons().find((b) => b.textContent === text || b.title === text || b.getAttribute("aria-label") === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}
const hasButton = (text: string) => buttons().some((b) => b.textContent === text);
const click = (text: string) => run(() => button(text).click());

function control<T extends HTMLElement>(label: string): T {
  const found = view.host.querySelector<T>(`[aria-label="${label}"]`);
  if (found === null) throw new Error(`no control ${label}`);
  return found;
}

/** Sets a field's value the way typing or choosing does, so React hears it. */
async function change(label: string, value: string): Promise<void> {
  const element = control<HTMLInputElement | HTMLSelectElement>(label);
  await run(() => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value")?.set;
    setter?.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

const options = (label: string) =>
  [...control<HTMLSelectElement>(label).querySelectorAll("option")].map((o) => `${o.textContent}${o.disabled ? " (disabled)" : ""}`);

describe("PlayAllPanel", () => {
  const status = () => view.host.querySelector(".play-all__status")?.textContent;
  const enabled = () => buttons().filter((b) => !b.disabled).map((b) => b.textContent);

  it("follows the player from idle through playing and paused", async () => {
    await render(createElement(PlayAllPanel));
    expect([status(), enabled()]).toEqual(["No audio rendered yet", []]);

    await run(() => playAllPlayer.setTracks([{ id: "a", audioFilePath: "/a.wav" }]));
    expect([status(), enabled()]).toEqual(["1 track ready", ["Play All"]]);
    await run(() => playAllPlayer.setTracks([{ id: "a", audioFilePath: "/a.wav" }, { id: "b", audioFilePath: "/b.wav" }]));
    expect(status()).toBe("2 tracks ready");

    await click("Play All");
    expect([status(), enabled()]).toEqual(["Track 1 of 2", ["Stop", "Previous", "Next", "Pause"]]);
    await click("Next");
    expect(status()).toBe("Track 2 of 2");
    await click("Pause");
    expect([status(), enabled()]).toEqual(["Paused — Track 2 of 2", ["Stop", "Resume"]]);
    await click("Resume");
    expect(status()).toBe("Track 2 of 2");
    expect(fake.calls.filter((c) => c.name === "play_audio_native").map((c) => c.args)).toEqual([
      { filePath: "/a.wav", skipCleanup: true },
      { filePath: "/b.wav", skipCleanup: true },
      { filePath: "/b.wav", skipCleanup: true },
    ]);
    await click("Stop");
    expect(status()).toBe("2 tracks ready");
  });
});

interface Machine {
  speakers?: ReturnType<typeof speaker>[];
  voices?: string[];
  memory?: MemorySnapshot;
}

async function openPanel({ speakers = [speaker("s1", { name: "Nora", voice: "af_heart", color: "#aa0000", fxReverbPreset: "none" })], voices = ["af_heart", "bm_george"], memory = snapshot() }: Machine = {}) {
  fake
    .answer("list_speakers", () => speakers)
    .answer("list_all_audio_files", () => [])
    .answer("zarozav_list_voices", () => voices)
    .answer("list_ref_audios", () => [{ filename: "b.wav", displayName: "Bravo" }, { filename: "a.wav", displayName: "Alpha" }])
    .answer("memory_snapshot", () => memory);
  await memoryService.init();
  await render(createElement(VoiceSettingsPanel, { projectId: "p1" }));
}

const chips = () => [...view.host.querySelectorAll(".voice-settings__chip")].map((chip) => `${chip.textContent}${chip.getAttribute("aria-pressed") === "true" ? "*" : ""}`);

describe("VoiceSettingsPanel", () => {
  it("asks for a project without one", async () => {
    await render(createElement(VoiceSettingsPanel, { projectId: null }));
    expect(view.host.textContent).toBe("Open a project to use Text-to-Speech.");
  });

  it("loads the project's speakers as chips and chooses between them and a new one", async () => {
    await openPanel();
    expect(view.host.querySelector("h2")?.textContent).toBe("Voice Settings");
    expect(chips()).toEqual(["+*", "Nora"]);
    expect(control<HTMLInputElement>("Name").value).toBe("");
    await run(() => (view.host.querySelectorAll(".voice-settings__chip")[1] as HTMLElement).click());
    expect(chips()).toEqual(["+", "Nora*"]);
    expect(control<HTMLInputElement>("Name").value).toBe("Nora");
    expect((view.host.querySelectorAll(".voice-settings__chip")[1] as HTMLElement).style.background).toBe("#aa0000");
    await click("Create new voice");
    expect(chips()).toEqual(["+*", "Nora"]);
  });

  it("says there are no voices when none is installed and cloning is out", async () => {
    // No tier yet: nothing says cloning is possible or what rules it out.
    const { ram_tier: _tier, ...untiered } = snapshot({ services: [] });
    await openPanel({ voices: [], memory: untiered as MemorySnapshot });
    expect(view.host.textContent).toContain("No voices available");
    expect(view.host.textContent).toContain("Download the Standard Text-to-Speech model from Settings › Models to start creating speakers.");
  });

  it("lists the cloning voices but refuses them when RAM rules cloning out", async () => {
    await openPanel({ memory: snapshot({ ram_tier: "constrained", services: [service("tts_codec", { allowed: false }), service("tts_codec_mlx", { allowed: false })] }) });
    expect(options("Voice")).toEqual(["None", "Clone Voice (needs 12 GB RAM) (disabled)", "Malibu (needs 12 GB RAM) (disabled)", "Thalia", "Odysseus"]);
  });

  it("shows the service error in a box", async () => {
    fake.answer("list_speakers", () => {
      throw "Not found: project";
    });
    await render(createElement(VoiceSettingsPanel, { projectId: "p2" }));
    expect(view.host.querySelector(".ui-alert")?.textContent).toContain("The requested item could not be found.");
  });
});

describe("SpeakerForm", () => {
  it("creates a speaker after the save pause, selects it and shows Saved", async () => {
    let sent: SaveSpeakerInput | undefined;
    fake.answer("save_speaker", ({ input }) => {
      sent = input as SaveSpeakerInput;
      return speaker("s2", { name: sent.name, voice: sent.voice, color: sent.color });
    });
    await openPanel();
    expect(hasButton("Create Speaker")).toBe(false);
    await change("Name", "  Ada ");
    await change("Voice", "bm_george");
    vi.useFakeTimers();
    await click("Create Speaker");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    expect(fake.callsOf("save_speaker")).toBe(0);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(sent).toMatchObject({ projectId: "p1", id: null, name: "Ada", voice: "bm_george", refAudioPath: null });
    expect(chips()).toEqual(["+", "Nora", "Ada*"]);
    expect(view.host.textContent).toContain("✓ Saved");
    expect(fake.callsOf("list_ref_audios")).toBe(2);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1600);
    });
    expect(view.host.textContent).not.toContain("✓ Saved");
  });

  it("offers Update Speaker once a stored speaker changes, and returns to idle when the save fails", async () => {
    fake.answer("save_speaker", () => {
      throw "Database error: disk full";
    });
    await openPanel();
    await run(() => speakerService.selectSpeaker("s1"));
    expect(hasButton("Update Speaker")).toBe(false);
    await change("Name", "Nora B");
    vi.useFakeTimers();
    await click("Update Speaker");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    expect(button("Update Speaker").disabled).toBe(false);
    expect(view.host.querySelector(".ui-alert")?.textContent).toContain("Something went wrong saving your data. Please try again.");
  });

  it("shows a slider's value while it moves and takes it only when the drag ends", async () => {
    await openPanel();
    await run(() => speakerService.selectSpeaker("s1"));
    const slider = [...view.host.querySelectorAll<HTMLInputElement>("input[type=range]")].find((input) => input.labels?.[0]?.textContent?.startsWith("Speed"));
    if (slider === undefined) throw new Error("no speed slider");
    await run(() => enterValue(slider, "1.5"));
    expect(view.host.textContent).toContain("Speed: 1.5x");
    expect(hasButton("Update Speaker")).toBe(false);
    await run(() => slider.dispatchEvent(new Event("pointerup", { bubbles: true })));
    expect(hasButton("Update Speaker")).toBe(true);
  });

  it("deletes a speaker after the confirmation", async () => {
    fake.answer("delete_speaker", () => null);
    await openPanel();
    await run(() => speakerService.selectSpeaker("s1"));
    await click("More options");
    await run(() => [...document.querySelectorAll<HTMLElement>("[role=menuitem]")].find((item) => item.textContent === "Delete Speaker")?.click());
    const request = ConfirmService.current();
    expect([request?.title, request?.message, request?.actions.map((a) => a.label)]).toEqual([
      "Delete Speaker",
      "Are you sure you want to delete Nora? This action cannot be undone.",
      ["Cancel", "Delete"],
    ]);
    await run(() => ConfirmService.respond(request?.id ?? "", "confirm"));
    expect(fake.calls.find((c) => c.name === "delete_speaker")?.args).toEqual({ projectId: "p1", speakerId: "s1" });
    expect(chips()).toEqual(["+*"]);
  });

  it("turns voice remix on through its menu and off again, clearing Voice B", async () => {
    await openPanel();
    await change("Voice", "af_heart");
    await click("Enable voice remix");
    await run(() => [...document.querySelectorAll<HTMLElement>("[role=menuitem]")].find((item) => item.textContent === "Enable Voice Remix")?.click());
    expect(control("Voice A")).toBeTruthy();
    await change("Voice B", "bm_george");
    expect(view.host.textContent).toContain("Mix: 50/50");
    await click("Disable voice remix");
    expect(view.host.querySelector('[aria-label="Voice B"]')).toBeNull();
    expect(control("Voice")).toBeTruthy();
  });

  it.each<[string, string, string[]]>([
    ["a built-in voice", "af_heart", ["Speed: 1.0x", "Presence: +3.0 dB"]],
    ["a cloned voice", "__clone__", ["Speed: 1.0x", "Reference Audio"]],
    ["no voice", "", ["Exaggeration: 0.50", "CFG Weight: 0.50"]],
  ])("shows the settings of %s", async (_case, voice, texts) => {
    await openPanel();
    await change("Voice", voice);
    for (const text of texts) expect(view.host.textContent).toContain(text);
    expect(view.host.textContent?.includes("Exaggeration")).toBe(voice === "");
  });

  it("previews a built-in voice with its effects and plays the result once", async () => {
    fake.answer("zarozav_preview", () => "/tmp/preview/p.wav");
    await openPanel();
    await change("Voice", "af_heart");
    await change("Reverb", "plate");
    await click("Test voice");
    expect(button("Test voice").disabled).toBe(true);
    const args = fake.calls.find((c) => c.name === "zarozav_preview")?.args;
    expect(args).toMatchObject({ voice: "af_heart", mixVoice: null, mixRatio: null, speed: 1 });
    expect(JSON.parse(String(args?.fxConfig))).toEqual({ reverbPreset: "plate", reverbMix: 12, presenceDb: 3, normalize: true, trimSilence: true });
    expect(fake.calls.at(-1)).toEqual({ name: "play_audio_native", args: { filePath: "/tmp/preview/p.wav", skipCleanup: false } });
    await run(() => endPlayback());
    expect(button("Test voice").disabled).toBe(false);
  });

  const NO_PLAYER = rejectionWithKind("No audio player found (tried /home/u/.local/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", "unavailable", {
    what: "audio_player",
  });
  it.each<[string, string, unknown, string]>([
    ["the voice", "zarozav_preview", "Voice not found", "Voice preview failed: Something went wrong. Please try again."],
    [
      "the player",
      "play_audio_native",
      NO_PLAYER,
      "Voice preview failed: No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.",
    ],
  ])("shows a preview that failed on %s as a toast", async (_case, command, failure, toast) => {
    fake.answer("zarozav_preview", () => "/tmp/preview/p.wav").answer(command, () => {
      throw failure;
    });
    await openPanel();
    await change("Voice", "af_heart");
    await click("Test voice");
    expect(toasts).toEqual([toast]);
  });

  it("previews a cloned voice from a saved clip through the cloning engine and the effects", async () => {
    fake
      .answer("resolve_ref_audio_path", ({ filename }) => `/home/u/voices/${String(filename)}`)
      .answer("get_audio_preview_dir", () => "/tmp/prev")
      .answer("codec_generate", ({ outputPath }) => outputPath)
      .answer("apply_audio_effects", () => null);
    vi.spyOn(Date, "now").mockReturnValue(1234);
    await openPanel();
    await change("Voice", "__clone__");
    expect(button("Test voice").disabled).toBe(true);
    expect(options("Saved voices")).toEqual(["Select saved voice...", "Alpha", "Bravo"]);
    await change("Saved voices", "a.wav");
    expect(control<HTMLInputElement>("Voice name").value).toBe("Alpha");
    await click("Test voice");
    expect(fake.calls.find((c) => c.name === "codec_generate")?.args).toMatchObject({
      refAudioPath: "/home/u/voices/a.wav",
      outputPath: "/tmp/prev/codec_preview_1234.wav",
    });
    const effects = fake.calls.find((c) => c.name === "apply_audio_effects")?.args;
    expect(effects).toMatchObject({ inputPath: "/tmp/prev/codec_preview_1234.wav", outputPath: "/tmp/prev/codec_preview_fx_1234.wav" });
    expect(JSON.parse(String(effects?.fxConfig))).toEqual({ speed: 1, reverbPreset: "none", reverbMix: 12, presenceDb: 3, normalize: true, trimSilence: true });
    expect(fake.calls.at(-1)?.args).toEqual({ filePath: "/tmp/prev/codec_preview_fx_1234.wav", skipCleanup: false });
  });

  it("says why a fine-tuned voice cannot be previewed on this platform", async () => {
    fake.answer("get_audio_preview_dir", () => "/tmp/prev");
    await localTtsService.init();
    await openPanel();
    await change("Voice", "ft:malibu");
    await click("Test voice");
    expect(toasts).toEqual(["Voice preview failed: Fine-tuned voices require macOS (MLX backend)."]);
    localTtsService.destroy();
  });

  it("checks a chosen WAV file and takes it named after the file, or shows why not", async () => {
    let verdict: () => unknown = () => {
      throw rejectionWithKind("Audio is too short (2.1s). Minimum is 5 seconds.", "invalid_input");
    };
    fake.answer("plugin:dialog|open", () => "/home/u/clips/Deep Voice.wav").answer("validate_ref_audio", () => verdict());
    await openPanel();
    await change("Voice", "__clone__");
    await click("Choose WAV file");
    expect(fake.calls.find((c) => c.name === "plugin:dialog|open")?.args).toEqual({
      title: "Select reference audio (WAV)",
      filters: [{ name: "Audio", extensions: ["wav"] }],
    });
    expect(view.host.querySelector(".speaker-form__error")?.textContent).toBe("Audio is too short (2.1s). Minimum is 5 seconds.");
    verdict = () => ({ durationSecs: 8, fileSizeBytes: 1000, sampleRate: 24000, channels: 1, bitsPerSample: 16 });
    await click("Choose WAV file");
    expect(control<HTMLInputElement>("Voice name").value).toBe("Deep Voice");
    await click("Remove");
    expect(hasButton("Choose WAV file")).toBe(true);
  });

  it("renames the saved clip after saving a cloned speaker", async () => {
    fake
      .answer("save_speaker", ({ input }) => speaker("s3", { name: (input as SaveSpeakerInput).name, voice: "__clone__", refAudioPath: "ref_9.wav" }))
      .answer("rename_ref_audio", () => null);
    await openPanel();
    await change("Name", "Echo");
    await change("Voice", "__clone__");
    await change("Saved voices", "b.wav");
    await change("Voice name", "Echo take");
    vi.useFakeTimers();
    await click("Create Speaker");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    expect(fake.calls.find((c) => c.name === "save_speaker")?.args.input).toMatchObject({ refAudioPath: "b.wav" });
    expect(fake.calls.find((c) => c.name === "rename_ref_audio")?.args).toEqual({ filename: "ref_9.wav", displayName: "Echo take" });
  });

  it("shakes the name field with its hint on request until the time runs out or the field is focused", async () => {
    await openPanel();
    vi.useFakeTimers();
    await run(() => AppEvents.emit("speaker-form:highlight-name", undefined));
    expect(view.host.querySelector("[role=tooltip]")?.textContent).toBe("Start by naming your voice");
    expect(control("Name").className).toContain("speaker-form__name--shake");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2999);
    });
    expect(view.host.querySelector("[role=tooltip]")?.textContent).toBe("Start by naming your voice");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(view.host.querySelector("[role=tooltip]")).toBeNull();

    await run(() => AppEvents.emit("speaker-form:highlight-name", undefined));
    await run(() => control<HTMLInputElement>("Name").focus());
    expect(view.host.querySelector("[role=tooltip]")).toBeNull();
  });
});
