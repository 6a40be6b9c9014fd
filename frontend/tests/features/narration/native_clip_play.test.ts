import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NativeClipPlay, type ClipPlayer } from "../../../src/features/narration/native_clip_play";
import { deferred } from "./fixtures";

let plays: Array<{ path: string; end: () => void; fail: (error: unknown) => void }>;
let view: { playing: boolean; cursor: number[]; duration: number };
let clip: NativeClipPlay;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  plays = [];
  const player: ClipPlayer = {
    stop: () => plays.at(-1)?.end(),
    playOnce: (path) => {
      const played = deferred<void>();
      plays.push({ path, end: () => played.resolve(), fail: played.reject });
      return played.promise;
    },
  };
  view = { playing: false, cursor: [], duration: 1 };
  clip = new NativeClipPlay({
    setPlaying: (playing) => {
      view.playing = playing;
    },
    seek: (fraction) => view.cursor.push(fraction),
    duration: () => view.duration,
  }, player);
});

afterEach(() => {
  clip.close();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("NativeClipPlay", () => {
  it("moves the cursor with the elapsed time, stops at the end of the clip, and returns to the start when playback ends", async () => {
    const done = clip.play("/audio/p1.wav");
    expect(plays.map((play) => play.path)).toEqual(["/audio/p1.wav"]);
    expect(view.playing).toBe(true);
    // The cursor moves every 50 ms, by the elapsed share of the one-second clip.
    vi.advanceTimersByTime(49);
    expect(view.cursor).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(view.cursor).toEqual([0.05]);
    vi.advanceTimersByTime(450);
    expect(view.cursor).toHaveLength(10);
    expect(view.cursor.at(-1)).toBeCloseTo(0.5);
    vi.advanceTimersByTime(500);
    expect(view.cursor.at(-1)).toBe(1);
    const ticks = view.cursor.length;
    vi.advanceTimersByTime(500);
    expect(view.cursor.length).toBe(ticks);

    plays[0]?.end();
    await done;
    expect(view).toMatchObject({ playing: false });
    expect(view.cursor.at(-1)).toBe(0);
  });

  it("moves no cursor for a clip without a known duration", async () => {
    view.duration = 0;
    const done = clip.play("/audio/p1.wav");
    vi.advanceTimersByTime(500);
    expect(view.cursor).toEqual([]);
    plays[0]?.fail(new Error("no such file"));
    await done;
    expect(view.playing).toBe(false);
    expect(view.cursor).toEqual([0]);
  });

  it("ignores the end of a play that a newer play replaced", async () => {
    const first = clip.play("/audio/p1.wav");
    clip.stop();
    const second = clip.play("/audio/p1.wav");
    await first;
    expect(view.playing).toBe(true);
    vi.advanceTimersByTime(200);
    expect(view.cursor.at(-1)).toBeCloseTo(0.2);

    plays[1]?.end();
    await second;
    expect(view.playing).toBe(false);
  });

  it("changes nothing when a play ends after the player closed", async () => {
    const done = clip.play("/audio/p1.wav");
    clip.close();
    vi.advanceTimersByTime(200);
    plays[0]?.end();
    await done;
    expect(view.playing).toBe(true);
    expect(view.cursor).toEqual([]);
  });
});
