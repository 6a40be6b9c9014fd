import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioPlayer, PlayOnceOptions } from "../../../src/features/audio/audio_player";
import { PlayAllPlayer, type PlayAllState, type PlayAllTrack } from "../../../src/features/audio/play_all_player";
import { AppEvents } from "../../../src/ipc/app_events";
import { CommandError } from "../../../src/bindings/commands";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { recordToasts } from "../../support/toasts";

// The native player as the loop sees it: a file plays until the test ends it or `stop` cuts it short.
class FakeAudio implements Pick<AudioPlayer, "playOnce" | "stop"> {
  readonly played: string[] = [];
  readonly options: PlayOnceOptions[] = [];
  stops = 0;
  failing = new Set<string>();
  missingPlayer = false;
  #end: (() => void) | null = null;

  playOnce(path: string, options: PlayOnceOptions): Promise<void> {
    this.played.push(path);
    this.options.push(options);
    if (this.missingPlayer) {
      return Promise.reject(new CommandError("No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", "unavailable", { what: "audio_player" }));
    }
    if (this.failing.has(path)) return Promise.reject(new Error(`Audio file not found: ${path}`));
    return new Promise((resolve) => {
      this.#end = resolve;
    });
  }

  async stop(): Promise<void> {
    this.stops += 1;
    this.finish();
  }

  /** Ends the file that plays, as its natural end would. */
  finish(): void {
    const end = this.#end;
    this.#end = null;
    end?.();
  }

  get playing(): boolean {
    return this.#end !== null;
  }
}

const tracks = (count: number, pause: number | null = null): PlayAllTrack[] =>
  Array.from({ length: count }, (_, i) => ({ id: `p${i + 1}`, audioFilePath: `/a/${i + 1}.wav`, pauseAfterSecs: pause }));

let audio: FakeAudio;
let player: PlayAllPlayer;
let announced: PlayAllState[];
let offState: () => void;
let fake: FakeIpc;

beforeEach(() => {
  vi.useFakeTimers();
  fake = installFakeIpc();
  vi.spyOn(console, "error").mockImplementation(() => {});
  audio = new FakeAudio();
  player = new PlayAllPlayer(audio as unknown as AudioPlayer);
  announced = [];
  offState = AppEvents.on("audio:play-all-state", (state) => announced.push(state));
});

afterEach(() => {
  offState();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Ends the current track and lets the loop move on. */
async function endTrack(): Promise<void> {
  audio.finish();
  await settle();
}

const position = () => {
  const { active, paused, playingIndex } = player.getState();
  return { active, paused, playingIndex };
};

describe("PlayAllPlayer loop", () => {
  it("plays every track in order without cleanup, then returns to idle", async () => {
    player.setTracks(tracks(3));
    const done = player.play();
    await settle();
    expect(position()).toEqual({ active: true, paused: false, playingIndex: 0 });
    expect(player.getPlayingId()).toBe("p1");
    await endTrack();
    await endTrack();
    await endTrack();
    await done;
    expect(audio.played).toEqual(["/a/1.wav", "/a/2.wav", "/a/3.wav"]);
    expect(audio.options.every((options) => options.skipCleanup)).toBe(true);
    expect(player.getState()).toEqual({ active: false, paused: false, playingIndex: -1, renderedCount: 3 });
    expect(announced.at(-1)).toEqual(player.getState());
  });

  it("does nothing without tracks and clamps the start index", async () => {
    await player.play();
    expect(audio.played).toEqual([]);
    player.setTracks(tracks(3));
    void player.play({ startIndex: 7 });
    await settle();
    expect(audio.played).toEqual(["/a/3.wav"]);
  });

  it("skips a track that fails to play, and logs why", async () => {
    audio.failing.add("/a/1.wav");
    player.setTracks(tracks(2));
    void player.play();
    await settle();
    expect(audio.played).toEqual(["/a/1.wav", "/a/2.wav"]);
    expect(player.getState().playingIndex).toBe(1);
    expect(console.error).toHaveBeenCalledWith("[PlayAllPlayer] a track failed to play:", expect.any(Error));
    expect(fake.logged).toEqual([{ level: "error", text: "[PlayAllPlayer] a track failed to play: Audio file not found: /a/1.wav" }]);
  });

  it("ends the loop and names the players to install when none is there", async () => {
    const toasts = recordToasts();
    audio.missingPlayer = true;
    player.setTracks(tracks(3));
    await player.play({ startIndex: 1 });
    expect(audio.played).toEqual(["/a/2.wav"]);
    expect(position()).toEqual({ active: false, paused: false, playingIndex: -1 });
    expect(toasts).toEqual(["No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again."]);
    expect(console.error).toHaveBeenCalledWith("[PlayAllPlayer] a track failed to play:", expect.any(CommandError));
    expect(fake.logged.map((line) => line.text)).toEqual(["[PlayAllPlayer] a track failed to play: No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)"]);
    // Play All starts from the beginning again.
    audio.missingPlayer = false;
    void player.play();
    await settle();
    expect(audio.played.at(-1)).toBe("/a/1.wav");
  });

  it.each<[string, (p: PlayAllPlayer) => void, number, string[]]>([
    ["Next moves on", (p) => p.next(), 2, ["/a/1.wav", "/a/2.wav", "/a/3.wav"]],
    ["Previous goes back", (p) => p.prev(), 0, ["/a/1.wav", "/a/2.wav", "/a/1.wav"]],
  ])("%s", async (_case, press, index, played) => {
    player.setTracks(tracks(3));
    void player.play();
    await settle();
    await endTrack();
    press(player);
    await settle();
    expect(player.getState().playingIndex).toBe(index);
    expect(audio.played).toEqual(played);
  });

  it("restarts the first track on Previous during it", async () => {
    player.setTracks(tracks(3));
    void player.play();
    await settle();
    player.prev();
    await settle();
    expect(audio.played).toEqual(["/a/1.wav", "/a/1.wav"]);
    expect(player.getState().playingIndex).toBe(0);
  });

  it("waits the pause after a track, and Next during it moves on within one poll", async () => {
    player.setTracks(tracks(2, 2));
    void player.play();
    await settle();
    await endTrack();
    await vi.advanceTimersByTimeAsync(1000);
    expect(audio.played).toHaveLength(1);
    player.next();
    await vi.advanceTimersByTimeAsync(50);
    expect(audio.played).toEqual(["/a/1.wav", "/a/2.wav"]);

    await endTrack();
    await vi.advanceTimersByTimeAsync(1990);
    expect(player.getState().active).toBe(true);
    await vi.advanceTimersByTimeAsync(10);
    expect(player.getState().active).toBe(false);
  });

  it("resumes at the paused track when Play All is pressed without an index", async () => {
    player.setTracks(tracks(5));
    void player.play();
    await settle();
    await endTrack();
    await endTrack();
    player.pause();
    await settle();
    expect(player.getState()).toEqual({ active: false, paused: true, playingIndex: 2, renderedCount: 5 });
    void player.play();
    await settle();
    expect(position()).toEqual({ active: true, paused: false, playingIndex: 2 });
    expect(audio.played.at(-1)).toBe("/a/3.wav");
  });

  it("stops: running it aborts the loop, paused it clears at once, and the next play starts over", async () => {
    player.setTracks(tracks(3));
    void player.play();
    await settle();
    await endTrack();
    player.stop();
    await settle();
    expect(position()).toEqual({ active: false, paused: false, playingIndex: -1 });

    void player.play({ startIndex: 1 });
    await settle();
    player.pause();
    await settle();
    player.stop();
    expect(position()).toEqual({ active: false, paused: false, playingIndex: -1 });
    void player.play();
    await settle();
    expect(audio.played.at(-1)).toBe("/a/1.wav");
  });

  it("lets a newer start supersede a running loop", async () => {
    player.setTracks(tracks(3));
    const first = player.play();
    await settle();
    void player.play({ startIndex: 2 });
    await settle();
    await first;
    expect(audio.played).toEqual(["/a/1.wav", "/a/3.wav"]);
    expect(position()).toEqual({ active: true, paused: false, playingIndex: 2 });
  });

  it("ignores Pause, Next and Previous while nothing runs", () => {
    player.setTracks(tracks(2));
    player.pause();
    player.next();
    player.prev();
    expect(audio.stops).toBe(0);
    expect(player.getState().paused).toBe(false);
  });
});

describe("PlayAllPlayer queues", () => {
  it("stops the normal queue on a claim and returns to it stopped on release", async () => {
    const normal = tracks(4);
    player.setTracks(normal);
    void player.play();
    await settle();
    await player.claimQueue([{ id: "x", audioFilePath: "/x.wav" }]);
    expect(player.getState()).toEqual({ active: false, paused: false, playingIndex: -1, renderedCount: 1 });

    player.setTracks(tracks(6));
    expect(player.getState().renderedCount).toBe(1);
    void player.play();
    await settle();
    expect(player.getPlayingId()).toBe("x");

    await player.releaseQueue();
    expect(player.getState()).toEqual({ active: false, paused: false, playingIndex: -1, renderedCount: 6 });
    expect(audio.playing).toBe(false);
  });
});

describe("PlayAllPlayer.playOnce", () => {
  it("ends an active loop and plays the file with the caller's cleanup choice", async () => {
    player.setTracks(tracks(3));
    void player.play();
    await settle();
    const once = player.playOnce("/preview.wav", { skipCleanup: false });
    await settle();
    expect(position()).toEqual({ active: false, paused: false, playingIndex: -1 });
    expect(audio.played.at(-1)).toBe("/preview.wav");
    expect(audio.options.at(-1)).toEqual({ skipCleanup: false });
    await endTrack();
    await once;
    expect(audio.played).toHaveLength(2);
  });

  it("leaves a paused loop paused, and a stop during the file clears it", async () => {
    player.setTracks(tracks(3));
    void player.play();
    await settle();
    player.pause();
    await settle();
    const once = player.playOnce("/clip.wav", { skipCleanup: true });
    await settle();
    expect(position()).toEqual({ active: false, paused: true, playingIndex: 0 });
    player.stop();
    await once;
    expect(audio.playing).toBe(false);
    expect(position()).toEqual({ active: false, paused: false, playingIndex: -1 });
  });

  it("passes on the native failure", async () => {
    audio.failing.add("/bad.wav");
    await expect(player.playOnce("/bad.wav", { skipCleanup: true })).rejects.toThrow("Audio file not found: /bad.wav");
  });
});
