// @vitest-environment happy-dom
// "Download all" on the dashboard when the downloads fail: the banner ends its download state,
// names each model's failure in words, and offers the downloads again.
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { embeddingService } from "../../../src/features/engines/embedding_service";
import { localLlmService } from "../../../src/features/engines/local_llm_service";
import { localTtsService } from "../../../src/features/engines/local_tts_service";
import { modelDownloadTracker } from "../../../src/features/engines/model_download_tracker";
import { ModelsSetupBanner } from "../../../src/features/home/models_setup_banner";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click } from "../../support/user_actions";

// What the cloud answers for a model its store does not hold, as the download commands report it.
const MISSING = 'Server error 404 Not Found: {"error":{"code":"not_found","message":"Model file not found"}}';
const SENTENCE = "The model could not be found. Please re-download it.";

const ENGINES = [localLlmService, embeddingService, localTtsService];
const DOWNLOADS = ["logit_download", "probe_download", "zarozav_download", "codec_download_models"];

let fake: FakeIpc;
let resolveDownloads: Array<() => void> = [];

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  // The voice-cloning service only ever learns that its models arrived; start each test without them.
  installFakeIpc().answer("codec_delete_models", () => null);
  await localTtsService.deleteVoiceClone();
  fake = installFakeIpc();
  modelDownloadTracker.reset();
  resolveDownloads = [];
});

afterEach(() => {
  for (const engine of ENGINES) engine.destroy();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** The engines in their start-up states; each download fails as the cloud refuses it once released. */
async function machine(llm: unknown = { status: "idle" }) {
  fake
    .answer("logit_status", () => llm)
    .answer("probe_status", () => ({ status: "idle" }))
    .answer("zarozav_status", () => ({ status: "idle" }))
    .answer("codec_check_models", () => false);
  for (const name of DOWNLOADS) {
    fake.answer(name, () => {
      // The native side announces the failure as the engine's status, then the command fails.
      if (name === "probe_download") fake.send("probe:status", { status: "error", message: MISSING });
      return new Promise((_resolve, reject) => resolveDownloads.push(() => reject(MISSING)));
    });
  }
  for (const engine of ENGINES) await engine.init();
  await view.render(createElement(MemoryRouter, null, createElement(ModelsSetupBanner)));
}

async function failAll(): Promise<void> {
  await act(async () => {
    for (const release of resolveDownloads.splice(0)) release();
    await settle();
    await settle();
  });
}

const text = () => view.host.textContent ?? "";

describe("a failed Download all", () => {
  it.each<[string, unknown, string, string[]]>([
    ["with no model installed", { status: "idle" }, "Download all · 13.1 GB", ["Local AI Chat", "Local AI Embedding", "Standard Text-to-Speech (29 voices)", "Enhanced Text-to-Speech"]],
    ["with the chat model installed", { status: "ready" }, "Download all · 10.1 GB", ["Local AI Embedding", "Standard Text-to-Speech (29 voices)", "Enhanced Text-to-Speech"]],
  ])("%s ends the download state and names each failure", async (_case, llm, offer, failed) => {
    await machine(llm);
    await click(buttonLabelled(offer, view.host));
    expect(buttonLabelled("Downloading…", view.host)?.disabled).toBe(true);

    await failAll();
    expect(buttonLabelled("Downloading…", view.host)).toBeUndefined();
    const failures = [...view.host.querySelectorAll(".home-banner__failures li")].map((item) => item.textContent);
    expect(failures).toEqual(failed.map((label) => `${label}: ${SENTENCE}`));
    expect(text()).not.toContain("Server error");
    expect(text()).toContain("Finish setup");

    // The offer is back, and it starts the failed downloads again.
    const before = DOWNLOADS.map((name) => fake.callsOf(name));
    await click(buttonLabelled(offer, view.host));
    const after = DOWNLOADS.map((name) => fake.callsOf(name));
    expect(after.map((count, index) => count - (before[index] ?? 0))).toEqual(before.map((count) => (count > 0 ? 1 : 0)));
    expect(buttonLabelled("Downloading…", view.host)?.disabled).toBe(true);
    await failAll();
  });
});
