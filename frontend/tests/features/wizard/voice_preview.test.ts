// @vitest-environment happy-dom
// The wizard's third step: the default narration voice and its preview.
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProjectWizard } from "../../../src/features/wizard/project_wizard";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click, typeInto } from "../../support/user_actions";

const STATUS_EVENT = "zarozav-message:status";

let fake: FakeIpc;
let finishSpeaking: (outcome: { fails: boolean }) => void;
let errors: unknown[][];

beforeEach(() => {
  errors = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void errors.push(args));
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc().answer(
    "zarozav_speak_message",
    () =>
      new Promise((resolve, reject) => {
        finishSpeaking = ({ fails }) => (fails ? reject("Speech engine not ready") : resolve(null));
      }),
  );
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

async function openStepThree(): Promise<void> {
  await view.render(createElement(MemoryRouter, null, createElement(ProjectWizard, { userId: "u1", onClose: () => {} })));
  await click(buttonLabelled("Next"));
  await typeInto(document.querySelector<HTMLInputElement>('input[placeholder="Enter project name..."]'), "Atlas");
  await click(buttonLabelled("Next"));
  expect(document.body.textContent).toContain("Writing & Audio");
}

const narrationSwitch = () => document.querySelector('button[role="switch"]');

async function narrationOn(on: boolean): Promise<void> {
  if (narrationSwitch()?.getAttribute("aria-checked") !== String(on)) await click(narrationSwitch());
}

const previewButton = () => [...document.querySelectorAll("button")].find((b) => ["Preview Voice", "Loading...", "Playing..."].includes(b.textContent?.trim() ?? ""));

async function speakerSays(phase: string): Promise<void> {
  await act(async () => {
    fake.send(STATUS_EVENT, { phase });
    await settle();
  });
}

describe("the wizard's narration voice", () => {
  it("starts with narration on and the default voice offered", async () => {
    await openStepThree();
    expect(narrationSwitch()?.getAttribute("aria-checked")).toBe("true");
    expect(document.body.textContent).toContain("Morpheus Voice");
    expect(previewButton()?.textContent).toBe("Preview Voice");
    await click(buttonLabelled("Next"));
    const reviewed = [...document.querySelectorAll("dt")].find((term) => term.textContent === "Text-to-Speech");
    expect(reviewed?.nextElementSibling?.textContent).toBe("Enabled");
  });

  it.each([
    ["the sample has been spoken", false, []],
    ["the engine fails", true, [["Voice preview failed:", "Speech engine not ready"]]],
  ])("previews the default voice, loading then playing, and is ready again once %s", async (_name, fails, logged) => {
    await openStepThree();
    expect(document.body.textContent).toContain("Morpheus Voice");
    expect(document.body.textContent).toContain("Default narration voice");
    await click(previewButton());
    expect(previewButton()?.textContent).toBe("Loading...");
    expect(fake.calls.find((call) => call.name === "zarozav_speak_message")?.args).toEqual({
      text: "The sun set behind the mountains, casting long shadows across the valley.",
      voice: "am_michael",
      speed: 1,
    });
    // Only a playing notice moves it on; a second press while busy starts nothing.
    await speakerSays("generating");
    expect(previewButton()?.textContent).toBe("Loading...");
    await speakerSays("playing");
    expect(previewButton()?.textContent).toBe("Playing...");
    await click(previewButton());
    expect(fake.callsOf("zarozav_speak_message")).toBe(1);

    await act(async () => {
      finishSpeaking({ fails });
      await settle();
    });
    expect(previewButton()?.textContent).toBe("Preview Voice");
    expect(fake.listenerCount(STATUS_EVENT)).toBe(0);
    expect(errors).toEqual(logged);
  });

  it("stops listening to the engine when the wizard closes mid-preview", async () => {
    await openStepThree();
    await click(previewButton());
    expect(fake.listenerCount(STATUS_EVENT)).toBe(1);
    view.unmount();
    expect(fake.listenerCount(STATUS_EVENT)).toBe(0);
  });

  it("offers no voice while narration is switched off", async () => {
    await openStepThree();
    expect(previewButton()).toBeDefined();
    await narrationOn(false);
    expect(document.body.textContent).not.toContain("Morpheus Voice");
    expect(previewButton()).toBeUndefined();
  });
});
