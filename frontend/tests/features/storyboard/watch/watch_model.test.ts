import { describe, expect, it } from "vitest";
import type { StoryboardShot } from "../../../../src/bindings/types";
import { cuePlan, nextClipCue, shownCue, trackPhase, type WatchMode } from "../../../../src/features/storyboard/watch/cue_plan";
import { estimatedSecs, exportShots, resolutionSize } from "../../../../src/features/storyboard/watch/export_payload";
import { narrationQueue, passageGroups, passageTracks, watchEntries, type WatchClip, type WatchEntry, type WatchTrack } from "../../../../src/features/storyboard/watch/watch_entries";
import { clockTime, narrationSummary, playingStatus } from "../../../../src/features/storyboard/watch/watch_texts";
import { paragraphAudio as audio, paragraphs, shot, shotFile } from "../fixtures";

const track = (paragraphId: string, durationSecs: number | null, pauseAfterSecs: number | null = null): WatchTrack => ({ paragraphId, audioFilePath: `/audio/${paragraphId}.wav`, durationSecs, pauseAfterSecs });

const clip = (shotId: string, durationSecs: number | null): WatchClip => ({ id: `c-${shotId}`, shotId, videoPath: null, posterPath: null, videoFilePath: shotFile(shotId, `c-${shotId}.mp4`), posterFilePath: shotFile(shotId, `c-${shotId}.poster.jpg`), renderedAt: null, durationSecs, hasAudio: true });

function entry(s: StoryboardShot, tracks: WatchTrack[], withClip: WatchClip | null = null): WatchEntry {
  return { shot: s, paragraphs: [], linkedText: "", anchorLabel: "¶ 1", tracks, clip: withClip };
}

/** A pair on p1–p4 with the given tracks, split and start clip. */
function pair(tracks: WatchTrack[], split: number | null, startClip: WatchClip | null = null) {
  const start = shot("s", "p1", "p4", { chosenGenerationId: "gs", pairSplitSecs: split, sortOrder: 1 });
  const end = shot("e", "p1", "p4", { chosenGenerationId: "ge", anchorPosition: "end", sortOrder: 2 });
  return passageGroups([entry(start, tracks, startClip), entry(end, tracks)]);
}

const fourOfFive = [track("p1", 5), track("p2", 5), track("p3", 5), track("p4", 5)];

describe("watch entries", () => {
  it("keeps rendered and stale audio with a file, in passage order", () => {
    const rows = [audio("p2", { status: "stale", pauseAfterSecs: 1 }), audio("p1"), audio("p3", { status: "pending" }), audio("p4", { audioFilePath: null })];
    expect(passageTracks(paragraphs(4), rows)).toEqual([track("p1", 5), track("p2", 5, 1)]);
  });

  it("takes anchored shots with a chosen image, by document path and then sort order", () => {
    const b1 = shot("b1", "p1", "p1", { filePath: "b.md", chosenGenerationId: "g", sortOrder: 2 });
    const b0 = shot("b0", "p2", "p2", { filePath: "b.md", chosenGenerationId: "g", sortOrder: 1 });
    const a = shot("a", "p1", "p2", { filePath: "a.md", chosenGenerationId: "g" });
    const noImage = shot("x", "p1", "p1", { filePath: "a.md" });
    const draft = shot("y", "p1", "p1", { filePath: "a.md", chosenGenerationId: "g", status: "draft" });
    const entries = watchEntries({
      shotsByFilePath: new Map([
        ["b.md", [b1, b0]],
        ["a.md", [a, noImage, draft]],
      ]),
      paragraphsByPath: new Map([
        ["a.md", paragraphs(3)],
        ["b.md", paragraphs(3)],
      ]),
      audioByPath: new Map([["a.md", [audio("p1"), audio("p2")]]]),
      clipsByShotId: new Map([["b0", clip("b0", 3)]]),
    });
    expect(entries.map((e) => e.shot.id)).toEqual(["a", "b0", "b1"]);
    expect(entries[0]).toMatchObject({ linkedText: "Paragraph 1 Paragraph 2", anchorLabel: "¶ 1–2" });
    expect(entries[0]?.tracks).toHaveLength(2);
    expect(entries[1]?.clip?.id).toBe("c-b0");
  });

  it.each([
    { name: "a pair joins one group", order: ["s:start", "e:end"], groups: [["s", "e"]] },
    { name: "an end shot first still finds its start", order: ["e:end", "s:start"], groups: [["s", "e"]] },
    { name: "two starts of one passage open two groups", order: ["s:start", "t:start", "e:end"], groups: [["s", null], ["t", "e"]] },
    { name: "a closed pair takes no third shot", order: ["s:start", "e:end", "t:start"], groups: [["s", "e"], ["t", null]] },
  ])("groups passages: $name", ({ order, groups }) => {
    const entries = order.map((code) => {
      const [id, position] = code.split(":") as [string, string];
      return entry(shot(id, "p1", "p2", { chosenGenerationId: "g", anchorPosition: position }), []);
    });
    expect(passageGroups(entries).map((group) => [group.startEntry?.shot.id ?? null, group.endEntry?.shot.id ?? null])).toEqual(groups);
  });

  it("sums a group's narration with pauses and tags the queue with the group's first shot", () => {
    const [group] = pair([track("p1", 4, 1), track("p2", null)], null);
    expect(group).toMatchObject({ totalSecs: 5, hasAllDurations: false });
    expect(narrationQueue(pair([track("p1", 4), track("p2", 3)], null)).map((t) => [t.id, t.indexInGroup])).toEqual([
      ["s", 0],
      ["s", 1],
    ]);
  });
});

describe("cue plan", () => {
  const plan = (tracks: WatchTrack[], split: number | null, startClip: WatchClip | null = null, mode: WatchMode = "stills") => cuePlan(pair(tracks, split, startClip), mode)[0]!;

  it.each([
    { name: "a stored split turns the still at the split", split: 8, clipSecs: null, mode: "stills", cues: [["start", "still", 0, 8], ["end", "still", 8, 12]], flip: 8 },
    { name: "no stored split turns at half", split: null, clipSecs: null, mode: "stills", cues: [["start", "still", 0, 10], ["end", "still", 10, 10]], flip: 10 },
    { name: "a start clip flips when it ends", split: 8, clipSecs: 5, mode: "video", cues: [["start", "clip", 0, 5], ["end", "still", 5, 15]], flip: 5 },
    { name: "stills mode ignores the clip", split: 8, clipSecs: 5, mode: "stills", cues: [["start", "still", 0, 8], ["end", "still", 8, 12]], flip: 8 },
    { name: "a clip as long as the passage holds it alone", split: 8, clipSecs: 20, mode: "video", cues: [["start", "clip", 0, 20]], flip: "none" },
    { name: "a clip of unknown length holds it alone", split: 8, clipSecs: null, mode: "video", cues: [["start", "clip", 0, 20]], flip: "none" },
    { name: "a split of 0 shows only the end shot", split: 0, clipSecs: null, mode: "stills", cues: [["end", "still", 0, 20]], flip: "none" },
    { name: "a split at the end shows only the start shot", split: 20, clipSecs: null, mode: "stills", cues: [["start", "still", 0, 20]], flip: "none" },
  ] as const)("$name", ({ split, clipSecs, mode, cues, flip }) => {
    const withClip = mode === "video" || clipSecs !== null ? clip("s", clipSecs) : null;
    const result = plan(fourOfFive, split, withClip, mode);
    expect(result.cues.map((c) => [c.phase, c.source, c.offsetSecs, c.durationSecs])).toEqual(cues);
    expect(result.flip).toBe(flip);
  });

  it("holds a short clip's last frame and cuts a long one", () => {
    const short = cuePlan(passageGroups([entry(shot("a", "p1", "p1", { chosenGenerationId: "g" }), fourOfFive, clip("a", 12))]), "video")[0]!.cues[0]!;
    expect(short).toMatchObject({ source: "clip", durationSecs: 20, holdSecs: 8, cut: false });
    const long = cuePlan(passageGroups([entry(shot("a", "p1", "p1", { chosenGenerationId: "g" }), [track("p1", 3)], clip("a", 5))]), "video")[0]!.cues[0]!;
    expect(long).toMatchObject({ holdSecs: 0, cut: true });
  });

  it("lays groups end to end", () => {
    const entries = [entry(shot("a", "p1", "p1", { chosenGenerationId: "g" }), [track("p1", 3)]), entry(shot("b", "p2", "p2", { chosenGenerationId: "g" }), [track("p2", 4)])];
    expect(cuePlan(passageGroups(entries), "stills").map((p) => [p.startSecs, p.slotSecs])).toEqual([
      [0, 3],
      [3, 4],
    ]);
  });

  it.each([
    { name: "20 s with a split of 8: the crossing track flips 3 s in", tracks: fourOfFive, split: 8, clipSecs: null, phases: [["start", null], ["start", 3], ["end", null], ["end", null]] },
    { name: "a 5 s start clip flips at the clip's end", tracks: fourOfFive, split: 8, clipSecs: 5, phases: [["start", null], ["end", null], ["end", null], ["end", null]] },
    { name: "unknown durations: the second half of the tracks is the end", tracks: [track("p1", null), track("p2", null), track("p3", null), track("p4", null)], split: null, clipSecs: null, phases: [["start", null], ["start", null], ["end", null], ["end", null]] },
    { name: "a split of 0 never flips", tracks: fourOfFive, split: 0, clipSecs: null, phases: [["start", null], ["start", null], ["start", null], ["start", null]] },
  ])("phase of each track: $name", ({ tracks, split, clipSecs, phases }) => {
    const result = plan(tracks, split, clipSecs === null ? null : clip("s", clipSecs), clipSecs === null ? "stills" : "video");
    expect(tracks.map((_, i) => { const p = trackPhase(result, i); return [p.phase, p.flipDueSecs]; })).toEqual(phases);
  });

  it("finds the next clip cue in story order for loading ahead", () => {
    const lone = (id: string, p: string, withClip: boolean) => entry(shot(id, p, p, { chosenGenerationId: `g-${id}` }), [track(p, 2)], withClip ? clip(id, 1) : null);
    const plans = cuePlan(passageGroups([lone("a", "p1", true), lone("b", "p2", false), lone("c", "p3", true)]), "video");
    expect(nextClipCue(plans, plans[0]!.cues[0]!)?.shotId).toBe("c");
    expect(nextClipCue(plans, null)?.shotId).toBe("a");
    expect(nextClipCue(plans, plans[2]!.cues[0]!)).toBeNull();
  });

  it("shows the end image when a split-0 group plays its start phase", () => {
    expect(shownCue(plan(fourOfFive, 0), "start")).toMatchObject({ shotId: "e", phase: "end" });
  });
});

describe("export payload", () => {
  it("sends a pair with its switch point and a lone shot with its image", () => {
    const lone = entry(shot("l", "p9", "p9", { chosenGenerationId: "gl" }), [track("p9", 2, 0.5)]);
    const groups = [...pair(fourOfFive, 8), ...passageGroups([lone])];
    expect(exportShots(groups)).toEqual([
      { chosenGenerationId: "gs", endGenerationId: "ge", endSwitchRatio: 0.4, endSwitchSecs: 8, clips: fourOfFive.map((t) => ({ audioFilePath: t.audioFilePath, pauseAfterSecs: null })) },
      { chosenGenerationId: "gl", clips: [{ audioFilePath: "/audio/p9.wav", pauseAfterSecs: 0.5 }] },
    ]);
  });

  it("sends only the start image when the end shot has none to show", () => {
    // Without a chosen image the end shot is no entry, so its passage is the start alone.
    const groups = passageGroups([entry(shot("s", "p1", "p4", { chosenGenerationId: "gs" }), fourOfFive)]);
    expect(exportShots(groups)).toEqual([{ chosenGenerationId: "gs", clips: expect.any(Array) }]);
  });

  it("leaves the switch time unknown and the ratio at half without durations", () => {
    const [shotOut] = exportShots(pair([track("p1", null)], 8));
    expect(shotOut).toMatchObject({ endSwitchRatio: 0.5, endSwitchSecs: null });
  });

  it("estimates 4 s for a passage without narration", () => {
    const silent = passageGroups([entry(shot("a", "p1", "p1", { chosenGenerationId: "g" }), [])]);
    expect(estimatedSecs([...pair(fourOfFive, null), ...silent])).toBe(24);
  });

  it.each([
    ["720p", 1280, 720],
    ["1080p", 1920, 1080],
    ["1440p", 2560, 1440],
    ["8k", 1920, 1080],
  ])("sizes %s as %i×%i", (resolution, width, height) => {
    expect(resolutionSize(resolution)).toEqual({ width, height });
  });
});

describe("watch texts", () => {
  it.each([
    [0, "0:00"],
    [59.9, "0:59"],
    [75, "1:15"],
    [3725, "1:02:05"],
  ])("clock time of %s s is %s", (secs, text) => {
    expect(clockTime(secs)).toBe(text);
  });

  it.each([
    [1, 20, "1 shot · ~<1 min narration"],
    [3, 150, "3 shots · ~3 min narration"],
  ])("summary of %i shots over %i s", (count, secs, text) => {
    expect(narrationSummary(count, secs)).toBe(text);
  });

  it("names paragraph labels in the playing status only", () => {
    expect(playingStatus(2, 5, "¶ 3–4")).toBe("Shot 2 of 5 · ¶ 3–4");
    expect(playingStatus(2, 5, "Anchor lost")).toBe("Shot 2 of 5");
  });
});
