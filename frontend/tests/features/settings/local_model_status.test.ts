import { describe, expect, it } from "vitest";
import type { EngineStatus } from "../../../src/features/engines/engine_status";
import type { TrackedModel } from "../../../src/features/engines/model_download_tracker";
import {
  dotColour,
  offersDownload,
  shouldReport,
  shownStatus,
  statusLabel,
  voiceCloneRamNote,
  type ShownStatus,
  type StatusTag,
  type StatusWording,
} from "../../../src/features/settings/local_model_status";
import { armAfterKey, type ModelsArm } from "../../../src/features/settings/models_arm";

const shown = (status: StatusTag, pct: number | null = null): ShownStatus => ({ status, pct });

describe("statusLabel", () => {
  it.each<[StatusWording, ShownStatus, string]>([
    ["llm", shown("idle"), "Not loaded"],
    ["embedding", shown("idle"), "Not downloaded"],
    ["speech", shown("idle"), "Not downloaded"],
    ["llm", shown("checking"), "Downloading..."],
    ["embedding", shown("checking", 12), "Downloading 12%"],
    ["speech", shown("checking", 12), "Checking..."],
    ["llm", shown("downloading", 40), "Downloading 40%"],
    ["llm", shown("downloading", 40.6), "Downloading 41%"],
    ["embedding", shown("downloading"), "Downloading..."],
    ["speech", shown("downloading"), "Downloading 0%"],
    ["speech", shown("downloading", 73), "Downloading 73%"],
    ["llm", shown("downloaded"), "Downloaded"],
    ["embedding", shown("downloaded"), "Downloaded"],
    ["speech", shown("downloaded"), "Unknown"],
    ["speech", shown("loading"), "Loading..."],
    ["embedding", shown("ready"), "Ready"],
    ["llm", shown("generating"), "Unknown"],
  ])("%s %j reads %j", (wording, status, label) => expect(statusLabel(wording, status, null)).toBe(label));

  it("names the error", () => {
    expect(statusLabel("speech", shown("error"), "The model could not be found. Please re-download it.")).toBe(
      "Error: The model could not be found. Please re-download it.",
    );
  });
});

describe("shownStatus", () => {
  it.each<[string, EngineStatus, TrackedModel | null, ShownStatus]>([
    ["an idle service gives way to the tracker", { status: "idle" }, { status: "downloading", pct: 40 }, shown("downloading", 40)],
    ["an idle service without a memory stays idle", { status: "idle" }, null, shown("idle")],
    ["a live download wins over the tracker", { status: "downloading", pct: 55 }, { status: "downloading", pct: 40 }, shown("downloading", 55)],
    ["a live status keeps the tracker's percentage", { status: "loading" }, { status: "downloading", pct: 99 }, shown("loading", 99)],
    ["a ready service ignores a remembered download", { status: "ready" }, { status: "ready", pct: null }, shown("ready")],
  ])("%s", (_case, live, tracked, expected) => expect(shownStatus(live, tracked)).toEqual(expected));
});

describe("shouldReport", () => {
  it.each<[string, ShownStatus | null, EngineStatus, boolean]>([
    ["not the idle status the page opened on", null, { status: "idle" }, false],
    ["the first busy status", null, { status: "downloading", pct: 3 }, true],
    ["a new percentage", shown("downloading", 3), { status: "downloading", pct: 4 }, true],
    ["nothing unchanged", shown("downloading", 4), { status: "downloading", pct: 4 }, false],
    ["a return to idle after a deletion", shown("ready"), { status: "idle" }, true],
  ])("%s", (_case, previous, live, expected) => expect(shouldReport(previous, live)).toBe(expected));
});

describe("dots and download offers", () => {
  it.each<[StatusTag, string, boolean, boolean]>([
    // status, dot, offered for the language and embedding models, offered for speech
    ["idle", "grey", true, true],
    ["checking", "pulsing-yellow", false, true],
    ["downloading", "pulsing-yellow", false, false],
    ["downloaded", "green", false, true],
    ["loading", "pulsing-yellow", false, false],
    ["ready", "green", false, false],
    ["error", "red", true, true],
    ["generating", "grey", true, true],
  ])("%s", (status, dot, modelOffer, speechOffer) => {
    expect(dotColour(status)).toBe(dot);
    expect(offersDownload("llm", status)).toBe(modelOffer);
    expect(offersDownload("embedding", status)).toBe(modelOffer);
    expect(offersDownload("speech", status)).toBe(speechOffer);
  });
});

describe("voiceCloneRamNote", () => {
  it.each<[string, boolean, boolean, number, boolean, string | null]>([
    ["allowed", true, true, 32, false, null],
    ["no reading of the machine yet", false, false, 0, false, null],
    ["too little RAM", true, false, 8, false, "Voice cloning needs at least 12 GB of RAM (this computer has 8 GB)."],
    ["an unknown RAM size", true, false, 0, false, "Voice cloning needs at least 12 GB of RAM."],
    [
      "already downloaded",
      true,
      false,
      8,
      true,
      "Voice cloning needs at least 12 GB of RAM (this computer has 8 GB). It is downloaded but can't run here — delete it from the ⋯ menu to free the space.",
    ],
  ])("%s", (_case, tier, allowed, ram, installed, note) => expect(voiceCloneRamNote(tier, allowed, ram, installed)).toBe(note));
});

describe("armAfterKey", () => {
  it.each<[ModelsArm, string, ModelsArm | null]>([
    ["local", "ArrowRight", "remote"],
    ["remote", "ArrowRight", "local"],
    ["local", "ArrowLeft", "remote"],
    ["remote", "ArrowLeft", "local"],
    ["remote", "Home", "local"],
    ["local", "End", "remote"],
    ["local", "Enter", null],
  ])("%s + %s", (arm, key, next) => expect(armAfterKey(arm, key)).toBe(next));
});
