// Watch's side of the play-all player: hands it the narration queue, follows its state
// announcements (the time each track began), flips a crossing track to the end shot
// when its turn-over is due, and answers which cue the stage shows.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { playAllPlayer, type PlayAllPlayer } from "../../audio/play_all_player";
import { cuePlan, shownCue, trackPhase, type Cue, type GroupPlan, type WatchMode } from "./cue_plan";
import { narrationQueue, trackSecs, type PassageGroup, type QueueTrack } from "./watch_entries";

export interface WatchPlayback {
  plans: GroupPlan[];
  queue: QueueTrack[];
  active: boolean;
  paused: boolean;
  /** The playing track, or null. */
  track: QueueTrack | null;
  /** Index of the playing group, or -1. */
  groupIndex: number;
  /** The playing track's place within its group's narration, and the time since it began. */
  sinceGroupBegan: number;
  sinceFlip: number | null;
  cue: Cue | null;
  elapsedSecs: number;
  totalSecs: number;
  playFromGroup: (groupIndex: number) => void;
  toggle: () => void;
  /** The start clip of the playing group ended while it was shown. */
  startClipEnded: () => void;
}

const TICK_MS = 250;

export function useWatchPlayback(groups: readonly PassageGroup[], mode: WatchMode, unlockVideo: () => void, player: PlayAllPlayer = playAllPlayer): WatchPlayback {
  const state = useSyncExternalStore(player.subscribe, player.getSnapshot);
  const plans = useMemo(() => cuePlan(groups, mode), [groups, mode]);
  const queue = useMemo(() => narrationQueue(groups), [groups]);
  const began = useRef(Date.now());
  const [flippedAt, setFlippedAt] = useState<number | null>(null);
  const [now, setNow] = useState(Date.now());

  useEffect(() => {
    player.setTracks(queue);
  }, [player, queue]);
  useEffect(
    () => () => {
      player.stop();
      player.setTracks([]);
    },
    [player],
  );

  // A new track (or a new start) begins now; any flip belongs to the track before.
  useEffect(() => {
    began.current = Date.now();
    setNow(began.current);
    setFlippedAt(null);
  }, [state.playingIndex, state.active]);

  useEffect(() => {
    if (!state.active) return;
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [state.active]);

  const track = state.playingIndex >= 0 ? queue[state.playingIndex] : undefined;
  const plan = track === undefined ? undefined : plans[track.groupIndex];
  const phase = plan === undefined || track === undefined ? null : trackPhase(plan, track.indexInGroup);

  useEffect(() => {
    if (!state.active || plan === undefined || phase === null || phase.flipDueSecs === null) return;
    const clipStart = plan.cues[0]?.phase === "start" && plan.cues[0].source === "clip";
    const delay = (Math.max(0, phase.flipDueSecs) + (clipStart ? 1 : 0)) * 1000;
    const timer = setTimeout(() => setFlippedAt(Date.now()), Math.max(0, delay - (Date.now() - began.current)));
    return () => clearTimeout(timer);
  }, [state.active, state.playingIndex, plan, phase?.flipDueSecs]);

  const flipped = flippedAt !== null;
  const cue = plan === undefined || phase === null ? null : shownCue(plan, flipped ? "end" : phase.phase);
  const sinceTrack = track === undefined ? 0 : Math.min((now - began.current) / 1000, trackSecs(track));
  const sinceGroupBegan = (phase?.offsetSecs ?? 0) + sinceTrack;
  const sinceFlip = flippedAt !== null ? (now - flippedAt) / 1000 : plan !== undefined && typeof plan.flip === "number" && sinceGroupBegan >= plan.flip ? sinceGroupBegan - plan.flip : null;
  const totalSecs = plans.reduce((sum, entry) => sum + entry.slotSecs, 0);
  const elapsedSecs = plan === undefined ? 0 : plan.startSecs + Math.min(sinceGroupBegan, plan.slotSecs);

  const playFromGroup = useCallback(
    (groupIndex: number) => {
      const startIndex = queue.findIndex((entry) => entry.groupIndex >= groupIndex);
      if (startIndex < 0) return;
      unlockVideo();
      void player.play({ startIndex });
    },
    [player, queue, unlockVideo],
  );
  const toggle = useCallback(() => {
    if (state.active) {
      player.pause();
      return;
    }
    unlockVideo();
    void player.play();
  }, [player, state.active, unlockVideo]);
  const startClipEnded = useCallback(() => {
    if (state.active && cue?.phase === "start" && typeof plan?.flip === "number") setFlippedAt(Date.now());
  }, [state.active, cue, plan]);

  return {
    plans,
    queue,
    active: state.active,
    paused: state.paused,
    track: track ?? null,
    groupIndex: track?.groupIndex ?? -1,
    sinceGroupBegan,
    sinceFlip,
    cue,
    elapsedSecs,
    totalSecs,
    playFromGroup,
    toggle,
    startClipEnded,
  };
}
