// @vitest-environment happy-dom
import { act, createElement } from "react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemorySnapshot } from "../../../src/bindings/types";
import { embeddingService } from "../../../src/features/engines/embedding_service";
import { localLlmService } from "../../../src/features/engines/local_llm_service";
import { localTtsService } from "../../../src/features/engines/local_tts_service";
import { modelDownloadTracker } from "../../../src/features/engines/model_download_tracker";
import { memoryService } from "../../../src/features/gpu/memory_service";
import { ModelsSettingsPage } from "../../../src/features/settings/models_settings_page";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { service, snapshot } from "../gpu/fixtures";

let fake: FakeIpc;
let storage: MemoryStorage;
let location = "";

interface Machine {
  llm?: unknown;
  embedding?: unknown;
  zarozav?: unknown;
  codecInstalled?: boolean;
  memory?: MemorySnapshot;
}

const ENGINES = [localLlmService, embeddingService, localTtsService, memoryService];

/** Starts the page's services against a machine in the given state. */
async function machine({ llm = { status: "idle" }, embedding = { status: "idle" }, zarozav = { status: "idle" }, codecInstalled = false, memory = snapshot() }: Machine = {}) {
  fake
    .answer("logit_status", () => llm)
    .answer("probe_status", () => embedding)
    .answer("zarozav_status", () => zarozav)
    .answer("codec_check_models", () => codecInstalled)
    .answer("memory_snapshot", () => memory);
  for (const engine of ENGINES) await engine.init();
}

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  // The voice-cloning service only ever learns that its models arrived; start each test without them.
  installFakeIpc().answer("codec_delete_models", () => null);
  await localTtsService.deleteVoiceClone();
  fake = installFakeIpc();
  modelDownloadTracker.reset();
});

afterEach(() => {
  for (const engine of ENGINES) engine.destroy();
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

function LocationProbe() {
  const current = useLocation();
  location = current.pathname + current.search;
  return null;
}

async function show(entry = "/settings?tab=models"): Promise<void> {
  await view.render(createElement(MemoryRouter, { initialEntries: [entry] }, createElement(ModelsSettingsPage), createElement(LocationProbe)));
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await settle();
  });
}

async function send(event: string, payload: unknown): Promise<void> {
  await act(async () => {
    fake.send(event, payload);
    await settle();
  });
}

async function click(element: Element): Promise<void> {
  await act(async () => {
    (element as HTMLElement).click();
    await settle();
  });
}

function card(title: string): HTMLElement {
  const found = view.host.querySelector<HTMLElement>(`section[aria-label="${title}"]`);
  if (found === null) throw new Error(`no card ${title}`);
  return found;
}

const status = (title: string) => card(title).querySelector(".local-model__row")?.textContent ?? "";
const buttons = (within: ParentNode) => [...within.querySelectorAll("button")];
const button = (within: ParentNode, text: string) => {
  const found = buttons(within).find((element) => element.textContent === text || element.title === text || element.getAttribute("aria-label") === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
};
const hasButton = (within: ParentNode, text: string) => buttons(within).some((element) => element.textContent === text);
const selectedTab = () => view.host.querySelector('[role=tab][aria-selected="true"]')?.textContent;

describe("ModelsSettingsPage arms", () => {
  it("takes the arm from the address once, drops it, and opens there again next time", async () => {
    await machine();
    await show("/settings?tab=models&arm=remote");
    expect(selectedTab()).toBe("Remote");
    expect(view.host.querySelector("[role=tabpanel]")?.id).toBe("models-arm-panel-remote");
    expect(view.host.textContent).toContain("Backends Tolvane reaches over the network");
    expect(location).toBe("/settings?tab=models");
    expect(storage.getItem("settings:models:arm")).toBe("remote");

    view.unmount();
    await show("/settings?tab=models");
    expect(selectedTab()).toBe("Remote");
  });

  it.each<[string, string | null, string]>([
    ["a missing store", null, "Local"],
    ["a foreign stored value", "sideways", "Local"],
    ["the stored arm", "remote", "Remote"],
  ])("opens on %s", async (_case, stored, tab) => {
    if (stored !== null) storage.setItem("settings:models:arm", stored);
    await machine();
    await show();
    expect(selectedTab()).toBe(tab);
  });

  it("opens Local when the store cannot be read", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    });
    await machine();
    await show("/settings?tab=models&arm=bogus");
    expect(selectedTab()).toBe("Local");
    expect(view.host.textContent).toContain("Models that download to this device and run entirely on-device, offline.");
  });

  it("moves with the arrow keys, selecting and focusing the tab", async () => {
    await machine();
    await show();
    const local = view.host.querySelector<HTMLElement>("#models-arm-tab-local")!;
    expect(local.tabIndex).toBe(0);
    expect(view.host.querySelector<HTMLElement>("#models-arm-tab-remote")!.tabIndex).toBe(-1);
    await act(async () => {
      local.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", bubbles: true }));
      await settle();
    });
    expect(selectedTab()).toBe("Remote");
    expect(document.activeElement?.id).toBe("models-arm-tab-remote");
    expect(storage.getItem("settings:models:arm")).toBe("remote");
  });
});

describe("ModelsSettingsPage local model cards", () => {
  it("shows a remembered download for a model whose status has not arrived", async () => {
    modelDownloadTracker.updateModel("llm", "downloading", 40);
    await machine();
    await show();
    expect(status("AI Assistant")).toBe("Downloading 40%");
    expect(card("AI Assistant").querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")).toBe("40");
    // Opening on an idle service does not wipe what the dashboard remembered.
    expect(modelDownloadTracker.getModel("llm")).toEqual({ status: "downloading", pct: 40 });

    await send("logit:status", { status: "downloading", pct: 55 });
    expect(status("AI Assistant")).toBe("Downloading 55%");
    expect(modelDownloadTracker.getModel("llm")).toEqual({ status: "downloading", pct: 55 });
  });

  it("offers the downloads only after the statuses had time to arrive, and starts one through its service", async () => {
    vi.useFakeTimers();
    // The tracker counts as started while the download runs, and no longer once it has ended.
    let finish: (value: null) => void = () => {};
    fake.answer("logit_download", () => new Promise<null>((resolve) => (finish = resolve)));
    await machine({ embedding: { status: "ready" }, zarozav: { status: "checking" } });
    await show();
    const downloads = () => buttons(view.host).filter((element) => element.textContent?.startsWith("Download"));
    await advance(599);
    expect(downloads()).toEqual([]);

    await advance(1);
    expect(hasButton(card("AI Assistant"), "Download (~10 GB)")).toBe(true);
    expect(hasButton(card("AI Embedding"), "Download (~1.1 GB)")).toBe(false);
    expect(status("Standard Text-to-Speech")).toBe("Checking...");
    expect(hasButton(card("Standard Text-to-Speech"), "Download (~100 MB)")).toBe(true);
    expect(hasButton(card("Enhanced Text-to-Speech"), "Download (~2.1 GB)")).toBe(true);

    await click(button(card("AI Assistant"), "Download (~10 GB)"));
    expect(fake.callsOf("logit_download")).toBe(1);
    expect(modelDownloadTracker.started).toBe(true);
    await act(async () => {
      finish(null);
      await settle();
    });
    expect(modelDownloadTracker.started).toBe(false);
  });

  it("shows a failed download as the user sentence", async () => {
    await machine();
    await show();
    await send("zarozav:status", { status: "error", message: "model file missing" });
    expect(status("Standard Text-to-Speech")).toBe("Error: The model could not be found. Please re-download it.");
    expect(card("Standard Text-to-Speech").querySelector(".local-model__dot--red")).not.toBeNull();
  });

  it("keeps voice cloning from a machine with too little RAM", async () => {
    vi.useFakeTimers();
    const small = snapshot({ ram_tier: "constrained", total_ram_gb: 8, services: [service("tts_codec", { allowed: false }), service("tts_codec_mlx", { allowed: false })] });
    await machine({ memory: small });
    await show();
    await advance(600);
    const enhanced = card("Enhanced Text-to-Speech");
    expect(status("Enhanced Text-to-Speech")).toBe("Voice cloning needs at least 12 GB of RAM (this computer has 8 GB).");
    expect(hasButton(enhanced, "Download (~2.1 GB)")).toBe(false);
    expect(enhanced.textContent).not.toContain("Fine-Tuned Voices");

    await send("codec:status", { status: "ready" });
    expect(status("Enhanced Text-to-Speech")).toContain(" It is downloaded but can't run here — delete it from the ⋯ menu to free the space.");
    expect(button(enhanced, "More actions for Enhanced TTS")).toBeDefined();
  });

  it("lists the fine-tuned voices where voice cloning may run", async () => {
    await machine({ codecInstalled: true });
    await show();
    const enhanced = card("Enhanced Text-to-Speech");
    expect(status("Enhanced Text-to-Speech")).toContain("Ready");
    expect(button(enhanced, "Malibu").getAttribute("aria-pressed")).toBe("true");
    expect(enhanced.querySelector(".fine-tuned__panel")?.textContent).toBe("Malibu3.0 GBFine-tuned voices require macOS (MLX backend).");
  });
});

describe("ModelsSettingsPage deletion", () => {
  async function openMenu(title: string, name: string): Promise<HTMLButtonElement> {
    await click(button(card(title), `More actions for ${name}`));
    const item = document.querySelector<HTMLButtonElement>("[role=menuitem]");
    if (item === null) throw new Error("no menu");
    return item;
  }

  it("asks before deleting, shows the deletion running and returns to the menu button", async () => {
    let finish: () => void = () => {};
    fake.answer("logit_delete", () => new Promise<null>((resolve) => (finish = () => resolve(null))));
    await machine({ llm: { status: "ready" } });
    await show();
    const item = await openMenu("AI Assistant", "AI Assistant");
    expect(item.textContent).toBe("Delete AI Assistant");
    await click(item);
    const assistant = card("AI Assistant");
    expect(assistant.querySelector(".local-model__confirm")?.textContent).toBe("Delete AI Assistant?DeleteCancel");

    await click(button(assistant, "Cancel"));
    expect(button(assistant, "More actions for AI Assistant")).toBeDefined();
    expect(fake.callsOf("logit_delete")).toBe(0);

    await click(await openMenu("AI Assistant", "AI Assistant"));
    await click(button(assistant, "Delete"));
    expect(button(assistant, "Deleting...").disabled).toBe(true);
    await act(async () => {
      finish();
      await settle();
    });
    expect(fake.callsOf("logit_delete")).toBe(1);
    // The service still says ready until its event arrives; then the card follows it.
    expect(button(assistant, "More actions for AI Assistant")).toBeDefined();
    await send("logit:status", { status: "idle" });
    expect(status("AI Assistant")).toBe("Not loaded");
  });

  // The first engine reports its new state by event; the voice-cloning service settles it itself.
  it.each<[string, string, string, Machine, string]>([
    ["Standard Text-to-Speech", "Standard TTS", "zarozav_delete", { zarozav: { status: "ready" } }, "Ready"],
    ["Enhanced Text-to-Speech", "Enhanced TTS", "codec_delete_models", { codecInstalled: true }, "Not downloaded"],
  ])("deletes %s as %s", async (title, name, command, state, after) => {
    fake.answer("zarozav_delete", () => null).answer("codec_delete_models", () => null).answer("zarozav_list_voices", () => []);
    await machine(state);
    await show();
    await click(await openMenu(title, name));
    await click(button(card(title), "Delete"));
    expect(fake.callsOf(command)).toBe(1);
    expect(status(title)).toContain(after);
  });

  it("keeps the voice-cloning engine while it generates", async () => {
    await machine({ codecInstalled: true });
    await show();
    await send("codec:status", { status: "generating" });
    const item = await openMenu("Enhanced Text-to-Speech", "Enhanced TTS");
    expect(item.textContent).toBe("Enhanced TTS is busy");
    expect(item.disabled).toBe(true);
  });

  it("offers no deletion for the embedding model", async () => {
    await machine({ embedding: { status: "ready" } });
    await show();
    expect(buttons(card("AI Embedding"))).toEqual([]);
  });
});

describe("ModelsSettingsPage speech voices", () => {
  it("offers the installed catalogue voices as the chat voice and stores the choice", async () => {
    fake.answer("zarozav_list_voices", () => ["bm_lewis", "am_michael", "af_bella", "zz_custom", "af_heart"]);
    await machine({ zarozav: { status: "ready" } });
    await show();
    const select = card("Standard Text-to-Speech").querySelector("select")!;
    expect([...select.querySelectorAll("optgroup")].map((group) => [group.label, [...group.querySelectorAll("option")].map((option) => option.textContent)])).toEqual([
      ["American Female", ["Thalia", "Athena"]],
      ["American Male", ["Morpheus"]],
      ["British Male", ["Icarus"]],
    ]);
    expect(select.value).toBe("am_michael");
    await act(async () => {
      select.value = "bm_lewis";
      select.dispatchEvent(new Event("change", { bubbles: true }));
      await settle();
    });
    expect(storage.getItem("chatTtsVoice")).toBe("bm_lewis");
    expect(select.value).toBe("bm_lewis");
  });

  it("reads the voices again each time the engine becomes ready, and hides the choice otherwise", async () => {
    let installed = ["af_heart"];
    fake.answer("zarozav_list_voices", () => installed);
    await machine();
    await show();
    expect(card("Standard Text-to-Speech").querySelector("select")).toBeNull();
    expect(fake.callsOf("zarozav_list_voices")).toBe(0);

    await send("zarozav:status", { status: "ready" });
    expect(card("Standard Text-to-Speech").querySelectorAll("option").length).toBe(1);
    await send("zarozav:status", { status: "loading" });
    expect(card("Standard Text-to-Speech").querySelector("select")).toBeNull();
    installed = ["af_heart", "bf_emma"];
    await send("zarozav:status", { status: "ready" });
    expect(fake.callsOf("zarozav_list_voices")).toBe(2);
    expect(card("Standard Text-to-Speech").querySelectorAll("option").length).toBe(2);
  });

  it("shows no chat voice while no installed voice is in the catalogue", async () => {
    fake.answer("zarozav_list_voices", () => ["zz_custom"]);
    await machine({ zarozav: { status: "ready" } });
    await show();
    expect(card("Standard Text-to-Speech").querySelector("select")).toBeNull();
  });
});

describe("ModelsSettingsPage voice demos", () => {
  const demos = () => card("Standard Text-to-Speech").querySelector<HTMLElement>(".voice-demos")!;

  it("lists every catalogue voice by group with Thalia chosen first", async () => {
    await machine();
    await show();
    const groups = [...demos().querySelectorAll<HTMLElement>("[role=group]")];
    expect(groups.map((group) => group.getAttribute("aria-label"))).toEqual(["American Female", "American Male", "British Female", "British Male"]);
    expect(groups.map((group) => group.querySelectorAll("[aria-pressed]").length)).toEqual([11, 9, 4, 4]);
    expect(demos().querySelector('[aria-pressed="true"]')?.textContent).toBe("Thalia");
    await click(button(demos(), "Circe"));
    expect(demos().querySelector('[aria-pressed="true"]')?.textContent).toBe("Circe");
  });

  it("fetches the chosen voice's demo, plays it once and stops it on a second press", async () => {
    let fetched: (path: string) => void = () => {};
    let ended: () => void = () => {};
    fake
      .answer("zarozav_download_demo", () => new Promise<string>((resolve) => (fetched = resolve)))
      .answer("play_audio_native", () => new Promise<null>((resolve) => (ended = () => resolve(null))))
      .answer("stop_audio_native", () => {
        ended();
        return null;
      });
    await machine();
    await show();
    await click(button(demos(), "Atlas"));
    await click(button(demos(), "Play demo"));
    expect(fake.calls.at(-1)).toEqual({ name: "zarozav_download_demo", args: { voiceName: "bm_daniel" } });
    expect(button(demos(), "Play demo").disabled).toBe(true);

    await act(async () => {
      fetched("/cache/demos/bm_daniel.wav");
      await settle();
    });
    expect(fake.calls.at(-1)).toEqual({ name: "play_audio_native", args: { filePath: "/cache/demos/bm_daniel.wav", skipCleanup: true } });
    await click(button(demos(), "Stop demo"));
    expect(fake.callsOf("stop_audio_native")).toBe(1);
    expect(button(demos(), "Play demo").disabled).toBe(false);
  });

  it("keeps a new demo playing when the one stopped before it ends late", async () => {
    const playbacks: Array<() => void> = [];
    fake
      .answer("zarozav_download_demo", () => "/cache/demos/af_heart.wav")
      .answer("play_audio_native", () => new Promise<null>((resolve) => playbacks.push(() => resolve(null))))
      .answer("stop_audio_native", () => null);
    await machine();
    await show();
    await click(button(demos(), "Play demo"));
    await click(button(demos(), "Stop demo"));
    await click(button(demos(), "Play demo"));
    expect(playbacks.length).toBe(2);
    await act(async () => {
      playbacks[0]?.();
      await settle();
    });
    expect(button(demos(), "Stop demo")).toBeDefined();
  });

  it("returns to idle when the demo ends by itself", async () => {
    let ended: () => void = () => {};
    fake.answer("zarozav_download_demo", () => "/cache/demos/af_heart.wav").answer("play_audio_native", () => new Promise<null>((resolve) => (ended = () => resolve(null))));
    await machine();
    await show();
    await click(button(demos(), "Play demo"));
    expect(button(demos(), "Stop demo")).toBeDefined();
    await act(async () => {
      ended();
      await settle();
    });
    expect(button(demos(), "Play demo").disabled).toBe(false);
  });

  it.each<[string, () => unknown, () => unknown, string]>([
    ["the demo cannot be fetched", () => {
      throw rejectionWithKind("Network error: Failed to connect to 127.0.0.1 port 4000", "unavailable", { what: "cloud_service" });
    }, () => null, "Couldn't download the demo. A network request failed. Please check your connection and try again."],
    ["no player is installed", () => "/cache/demos/af_heart.wav", () => {
      throw rejectionWithKind("No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", "unavailable", { what: "audio_player" });
    }, "Couldn't play the demo. No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again."],
  ])("says so, logs and returns to idle when %s", async (_case, demo, play, sentence) => {
    fake.answer("zarozav_download_demo", demo).answer("play_audio_native", play);
    await machine();
    await show();
    await click(button(demos(), "Play demo"));
    expect(console.error).toHaveBeenCalledWith("[ZarozavDemoSection] play failed:", expect.any(Error));
    expect(button(demos(), "Play demo").disabled).toBe(false);
    expect(demos().querySelector("[role=alert]")?.textContent).toContain(sentence);
    // A demo that plays clears the sentence.
    fake.answer("zarozav_download_demo", () => "/cache/demos/af_heart.wav").answer("play_audio_native", () => null);
    await click(button(demos(), "Play demo"));
    expect(demos().querySelector("[role=alert]")).toBeNull();
  });
});
