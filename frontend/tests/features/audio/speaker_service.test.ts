import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SaveSpeakerInput } from "../../../src/bindings/types";
import { SpeakerService, type SpeakerEvents } from "../../../src/features/audio/speaker_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { audioFile, saveSpeakerInput as input, speaker } from "./fixtures";

let fake: FakeIpc;
let service: SpeakerService;
let heard: Array<[keyof SpeakerEvents, unknown]>;

const EVENTS: Array<keyof SpeakerEvents> = ["speakers:changed", "audio-files:changed", "speaker:selected", "generating:changed", "error:changed"];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc()
    .answer("list_speakers", ({ projectId }) => [speaker("s1", { projectId: String(projectId) })])
    .answer("list_all_audio_files", ({ projectId }) => [audioFile("a1", { projectId: String(projectId) })]);
  service = new SpeakerService();
  heard = [];
  for (const event of EVENTS) service.on(event, (payload) => heard.push([event, payload]));
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const names = () => heard.map(([event]) => event);

describe("SpeakerService project", () => {
  it("loads speakers and files together, and does nothing for the current project", async () => {
    await service.setProject("p1");
    expect(service.getSpeakers().map((s) => s.id)).toEqual(["s1"]);
    expect(service.getAudioFiles().map((f) => f.id)).toEqual(["a1"]);
    expect(names()).toEqual(["speakers:changed", "audio-files:changed"]);
    await service.setProject("p1");
    expect(fake.callsOf("list_speakers")).toBe(1);
  });

  it("clears the previous project's state with only the events whose values change", async () => {
    await service.setProject("p1");
    service.selectSpeaker("s1");
    heard = [];
    fake.answer("list_speakers", () => []).answer("list_all_audio_files", () => new Promise(() => {}));
    void service.setProject("p2");
    await settle();
    expect(names()).toEqual(["speakers:changed", "audio-files:changed", "speaker:selected"]);
    expect(service.getSelectedSpeakerId()).toBeNull();
  });

  it("drops a load that arrives after the project changed again", async () => {
    let answerSlow: (value: unknown) => void = () => {};
    fake.answer("list_speakers", ({ projectId }) =>
      projectId === "slow" ? new Promise((resolve) => (answerSlow = resolve)) : [speaker("fast")],
    );
    const slow = service.setProject("slow");
    await service.setProject("p2");
    answerSlow([speaker("late")]);
    await slow;
    expect(service.getProjectId()).toBe("p2");
    expect(service.getSpeakers().map((s) => s.id)).toEqual(["fast"]);
  });

  it("keeps a failed load's sentence as the error and passes the failure on", async () => {
    fake.answer("list_speakers", () => {
      throw "Database error: no such table: speakers";
    });
    await expect(service.setProject("p1")).rejects.toThrow("Database error: no such table: speakers");
    expect(service.getError()).toBe("Something went wrong saving your data. Please try again.");
    expect(heard).toContainEqual(["error:changed", { error: "Something went wrong saving your data. Please try again." }]);
  });

  it("chooses the sentence by the failure's kind and record, and passes both on", async () => {
    fake.answer("list_speakers", () => {
      throw rejectionWithKind("I/O error: os error 28", "io", { cause: "disk_full" });
    });
    await expect(service.setProject("p1")).rejects.toMatchObject({ message: "I/O error: os error 28", kind: "io", record: { cause: "disk_full" } });
    expect(service.getError()).toBe("The disk is full. Free up some space on it, then try again.");
  });
});

describe("SpeakerService speakers", () => {
  beforeEach(async () => {
    await service.setProject("p1");
    heard = [];
  });

  it("emits a selection only when it changes", () => {
    service.selectSpeaker("s1");
    service.selectSpeaker("s1");
    service.selectSpeaker(null);
    expect(heard).toEqual([
      ["speaker:selected", { speakerId: "s1" }],
      ["speaker:selected", { speakerId: null }],
    ]);
  });

  it("keeps its snapshot through an update that changes nothing, and tells subscribers once per change", async () => {
    const changes = vi.fn();
    service.subscribe(changes);
    const before = service.getSnapshot();
    service.selectSpeaker(null);
    expect(service.getSnapshot()).toBe(before);
    fake.answer("list_speakers", () => []).answer("list_all_audio_files", () => []);
    await service.setProject("p2");
    // One change clears the project, one loads it; each changes both lists.
    expect([changes.mock.calls.length, names()]).toEqual([2, ["speakers:changed", "audio-files:changed", "speakers:changed", "audio-files:changed"]]);
  });

  it("replaces a saved speaker with the same id and appends a new one", async () => {
    fake.answer("save_speaker", ({ input: sent }) => {
      const { id, name } = sent as SaveSpeakerInput;
      return speaker(id ?? "s2", { name });
    });
    const updated = await service.saveSpeaker(input({ id: "s1", name: "Renamed" }));
    expect(updated.name).toBe("Renamed");
    await service.saveSpeaker(input());
    expect(service.getSpeakers().map((s) => [s.id, s.name])).toEqual([
      ["s1", "Renamed"],
      ["s2", "Nora"],
    ]);
    expect(fake.calls.find((call) => call.name === "save_speaker")?.args).toEqual({ input: input({ id: "s1", name: "Renamed" }) });
  });

  it("deletes a speaker and clears the selection only when it was the one selected", async () => {
    fake
      .answer("save_speaker", () => speaker("s2"))
      .answer("delete_speaker", () => null);
    await service.saveSpeaker(input());
    service.selectSpeaker("s2");
    await service.deleteSpeaker("s1");
    expect(service.getSelectedSpeakerId()).toBe("s2");
    await service.deleteSpeaker("s2");
    expect(service.getSpeakers()).toEqual([]);
    expect(service.getSelectedSpeakerId()).toBeNull();
    expect(fake.calls.filter((call) => call.name === "delete_speaker").map((call) => call.args)).toEqual([
      { projectId: "p1", speakerId: "s1" },
      { projectId: "p1", speakerId: "s2" },
    ]);
  });

  it("deletes an audio file from the list", async () => {
    fake.answer("delete_audio_file", () => null);
    await service.deleteAudioFile("a1");
    expect(service.getAudioFiles()).toEqual([]);
    expect(fake.calls.at(-1)?.args).toEqual({ projectId: "p1", audioFileId: "a1" });
  });

  it("changes nothing with the answer of a project that is no longer open", async () => {
    let answerSave: (value: unknown) => void = () => {};
    fake.answer("save_speaker", () => new Promise((resolve) => (answerSave = resolve)));
    const saving = service.saveSpeaker(input());
    await service.setProject("p2");
    answerSave(speaker("s9"));
    await expect(saving).rejects.toThrow();
    expect(service.getSpeakers().map((s) => s.id)).toEqual(["s1"]);
    expect(service.getError()).toBeNull();
  });
});

describe("SpeakerService.generateAndSave", () => {
  it.each<[string, string | null, string | null, string]>([
    ["without a speaker", null, "af_heart", "No project or speaker selected"],
    ["without a voice", "s1", null, "No voice configured for this speaker"],
  ])("fails %s", async (_case, selected, voice, sentence) => {
    await service.setProject("p1");
    service.selectSpeaker(selected);
    await expect(service.generateAndSave("Hi", { voice })).rejects.toThrow(sentence);
    expect(service.getError()).toBe(sentence);
    expect(fake.callsOf("zarozav_generate")).toBe(0);
  });

  it("marks generating, sends the settings with their defaults and puts the new file first", async () => {
    await service.setProject("p1");
    service.selectSpeaker("s1");
    fake.answer("zarozav_generate", () => audioFile("a2"));
    heard = [];
    const file = await service.generateAndSave("Hello there", { voice: "af_bella" });
    expect(file.id).toBe("a2");
    expect(service.getAudioFiles().map((f) => f.id)).toEqual(["a2", "a1"]);
    expect(fake.calls.at(-1)?.args).toEqual({
      projectId: "p1",
      speakerId: "s1",
      text: "Hello there",
      voice: "af_bella",
      mixVoice: null,
      mixRatio: null,
      speed: 1,
    });
    expect(names()).toEqual(["generating:changed", "audio-files:changed", "generating:changed"]);
    expect(service.isGenerating()).toBe(false);
  });

  it("clears generating and keeps the sentence when the engine fails", async () => {
    await service.setProject("p1");
    service.selectSpeaker("s1");
    fake.answer("zarozav_generate", () => {
      throw "Invalid input: Text is empty";
    });
    await expect(service.generateAndSave("", { voice: "af_bella", mixVoice: "am_adam", mixRatio: 0.3, speed: 1.2 })).rejects.toThrow();
    expect(service.isGenerating()).toBe(false);
    expect(service.getError()).toBe("Text is empty");
    expect(fake.calls.at(-1)?.args).toMatchObject({ mixVoice: "am_adam", mixRatio: 0.3, speed: 1.2 });
  });
});
