// Watch: the book played back. The narration queue runs through the shared play-all
// player while the stage shows each passage's chosen image, or its clip in video mode;
// below, the transport bar and the grid of every shot with a chosen image.
import { useCallback, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { AppEvents } from "../../../ipc/app_events";
import { Button } from "../../../ui/button";
import { Spinner } from "../../../ui/spinner";
import { useVideoCapability } from "../generation/video_capability";
import { storyboardBase } from "../navigator_entries";
import { displayName } from "../shot_labels";
import { useCardBudget } from "../use_card_budget";
import { anchorPosition } from "../shot_ranges";
import type { SurfaceViewProps } from "../surface_routes";
import type { ClipDeckHandle } from "./clip_deck";
import { nextClipCue, type WatchMode } from "./cue_plan";
import { useWatchData } from "./use_watch_data";
import { useWatchPlayback, type WatchPlayback } from "./use_watch_playback";
import { isPair, shotPlaces, type PassageGroup, type WatchEntry } from "./watch_entries";
import { readClipAudio, readWatchMode, writeClipAudio, writeWatchMode } from "./watch_settings";
import { useStill, WatchStage } from "./watch_stage";
import { clockTime, narrationSummary, playingStatus, segmentTitle } from "./watch_texts";
import "./watch.css";

type Sort = "order" | "recent";

function groupOf(groups: readonly PassageGroup[], shotId: string): number {
  return groups.findIndex((group) => group.startEntry?.shot.id === shotId || group.endEntry?.shot.id === shotId);
}

function TransportBar({ playback, groups, hasClips, mode, setMode, clipAudio, setClipAudio }: {
  playback: WatchPlayback;
  groups: readonly PassageGroup[];
  hasClips: boolean;
  mode: WatchMode;
  setMode: (mode: WatchMode) => void;
  clipAudio: boolean;
  setClipAudio: (on: boolean) => void;
}) {
  const hasTracks = playback.queue.length > 0;
  const withTracks = groups.map((group, index) => (group.tracks.length > 0 ? index : -1)).filter((index) => index >= 0);
  const current = playback.groupIndex;
  const previous = withTracks.filter((index) => index < current).pop();
  const next = withTracks.find((index) => index > current);
  const playTitle = playback.active ? "Pause" : playback.paused ? "Resume" : "Play";
  const first = (group: PassageGroup) => (group.startEntry ?? group.endEntry) as WatchEntry;
  // Shots are counted one by one, a pair as two, as the resting summary counts them.
  const places = useMemo(() => shotPlaces(groups), [groups]);
  const placeOf = (shotId: string) => places.get(shotId) ?? 0;
  let status: string;
  if (playback.active && current >= 0) {
    const shown = first(groups[current] as PassageGroup);
    status = playingStatus(placeOf(playback.cue?.shotId ?? shown.shot.id), places.size, shown.anchorLabel);
  }
  else if (!hasTracks) status = "No narration yet";
  else status = narrationSummary(places.size, playback.totalSecs);
  return (
    <div className="watch-transport">
      <Button size="sm" variant="secondary" aria-label="Previous shot" title="Previous shot" disabled={previous === undefined} onClick={() => previous !== undefined && playback.playFromGroup(previous)}>
        ⏮
      </Button>
      <Button size="sm" aria-label={playTitle} title={playTitle} disabled={!hasTracks} onClick={playback.toggle}>
        {playback.active ? "❚❚" : "▶"}
      </Button>
      <Button size="sm" variant="secondary" aria-label="Next shot" title="Next shot" disabled={next === undefined} onClick={() => next !== undefined && playback.playFromGroup(next)}>
        ⏭
      </Button>
      <div className="watch-segments">
        {playback.plans.map((plan, index) => {
          const share = index < current ? 1 : index === current && plan.slotSecs > 0 ? Math.min(1, (playback.elapsedSecs - plan.startSecs) / plan.slotSecs) : 0;
          return (
            <button
              key={`${plan.group.key}:${index}`}
              type="button"
              className="watch-segment"
              style={{ flexGrow: Math.max(plan.slotSecs, 0.5) }}
              title={segmentTitle(placeOf(first(plan.group).shot.id), first(plan.group).anchorLabel)}
              onClick={() => playback.playFromGroup(index)}
            >
              <span style={{ width: `${share * 100}%` }} />
            </button>
          );
        })}
      </div>
      {hasClips && (
        <div className="watch-mode" role="group" aria-label="Watch mode">
          <button type="button" aria-pressed={mode === "stills"} title="Play each shot's chosen image" onClick={() => setMode("stills")}>
            Stills
          </button>
          <button type="button" aria-pressed={mode === "video"} title="Play each shot's clip where it has one, its image where it doesn't" onClick={() => setMode("video")}>
            Video
          </button>
        </div>
      )}
      {hasClips && mode === "video" && (
        <button type="button" className="watch-clip-audio" aria-pressed={clipAudio} title={clipAudio ? "Clip audio on (quiet under the narration)" : "Clip audio off (muted)"} onClick={() => setClipAudio(!clipAudio)}>
          Clip audio
        </button>
      )}
      <span className="watch-time">
        {clockTime(playback.elapsedSecs)} / {clockTime(playback.totalSecs)}
      </span>
      <span className="watch-status">{status}</span>
    </div>
  );
}

function WatchCard({ entry, paired, playing, selected, onSelect, onPlay }: {
  entry: WatchEntry;
  paired: boolean;
  playing: boolean;
  selected: boolean;
  onSelect: () => void;
  onPlay: () => void;
}) {
  const thumb = useStill(entry.shot, "thumb");
  const position = anchorPosition(entry.shot.anchorPosition);
  return (
    <div className={`watch-card${selected ? " watch-card--selected" : ""}`} onClick={onSelect} role="button" tabIndex={0} onKeyDown={(event) => event.key === "Enter" && onSelect()}>
      <div className="sb-card-still">
        {thumb !== null && <img src={thumb} alt="" loading="lazy" decoding="async" />}
        {playing && <span className="watch-speaker" aria-label="Playing">🔊</span>}
        <button
          type="button"
          className="watch-card-play"
          title="Play the narration from this shot"
          onClick={(event) => {
            event.stopPropagation();
            onPlay();
          }}
        >
          Play from here
        </button>
      </div>
      <div className="sb-card-badges">
        <span className="sb-chip">{entry.anchorLabel}</span>
        {paired && (
          <span className="sb-chip sb-chip--pair" title={`Paired shot — plays over the ${position === "start" ? "first" : "second"} half of the passage`}>
            {position === "start" ? "Start" : "End"}
          </span>
        )}
        {entry.clip !== null && <span className="sb-chip">Clip</span>}
      </div>
      <p className="sb-card-name">{entry.linkedText === "" ? displayName(entry.shot.title, entry.anchorLabel) : entry.linkedText}</p>
    </div>
  );
}

export function WatchView({ projectId, openShot, openVideo }: SurfaceViewProps) {
  const navigate = useNavigate();
  const data = useWatchData(projectId);
  const capability = useVideoCapability();
  const [storedMode, setStoredMode] = useState<WatchMode>(() => readWatchMode());
  const [clipAudio, setClipAudioState] = useState(() => readClipAudio());
  const [sort, setSort] = useState<Sort>("order");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const deckRef = useRef<ClipDeckHandle | null>(null);
  const hasClips = data.entries.some((entry) => entry.clip !== null);
  const mode: WatchMode = storedMode === "video" && hasClips ? "video" : "stills";

  // Media may start only after a gesture: each play first touches the video elements.
  const unlockVideo = useCallback(() => deckRef.current?.unlock(), []);
  const playback = useWatchPlayback(data.groups, mode, unlockVideo);

  const setMode = (next: WatchMode) => {
    setStoredMode(next);
    writeWatchMode(next);
    if (next === "video") unlockVideo();
  };
  const setClipAudio = (on: boolean) => {
    setClipAudioState(on);
    writeClipAudio(on);
  };

  const playingGroup = playback.groupIndex >= 0 ? data.groups[playback.groupIndex] : undefined;
  const shownEntry = useMemo(() => {
    if (playingGroup !== undefined && playback.cue !== null) return data.entries.find((entry) => entry.shot.id === playback.cue?.shotId) ?? null;
    return data.entries.find((entry) => entry.shot.id === selectedId) ?? null;
  }, [playingGroup, playback.cue, data.entries, selectedId]);
  const stoppedCue = useMemo(() => {
    if (playback.active || mode !== "video" || shownEntry === null || shownEntry.clip === null) return null;
    const plan = playback.plans[groupOf(data.groups, shownEntry.shot.id)];
    return plan?.cues.find((entry) => entry.shotId === shownEntry.shot.id && entry.source === "clip") ?? null;
  }, [playback.active, playback.plans, mode, shownEntry, data.groups]);
  // A paused narration keeps its cue on the stage (its clip holds); a stopped one shows the pick.
  const stageCue = playingGroup !== undefined ? playback.cue : stoppedCue;
  const playingParagraphId = playback.active ? (playback.track?.paragraphId ?? null) : null;

  const cards = useMemo(() => {
    const list = [...data.entries];
    if (sort === "recent") list.sort((a, b) => (a.shot.createdAt < b.shot.createdAt ? 1 : a.shot.createdAt > b.shot.createdAt ? -1 : 0));
    return list;
  }, [data.entries, sort]);
  const [budget, sentinel] = useCardBudget(cards.length);

  if (data.entries.length === 0) {
    if (data.loading)
      return (
        <div className="watch-empty">
          <Spinner />
        </div>
      );
    return (
      <div className="watch-empty">
        <h2>Watch your book</h2>
        <p>Narration plays while each shot's image appears in sync with its anchored paragraphs.</p>
        <Button onClick={() => navigate(`${storyboardBase(projectId)}/timeline`)}>Anchor your first shot →</Button>
      </div>
    );
  }

  const selectCard = (shotId: string) => {
    setSelectedId(shotId);
    if (playback.active) playback.playFromGroup(groupOf(data.groups, shotId));
  };

  return (
    <div className="watch">
      <WatchStage
        projectId={projectId}
        entry={shownEntry}
        cue={stageCue}
        nextCue={nextClipCue(playback.plans, stageCue)}
        videoMode={mode === "video"}
        clipAudio={clipAudio}
        playing={playback.active}
        sinceGroupBegan={playback.sinceGroupBegan}
        sinceFlip={playback.sinceFlip}
        playingParagraphId={playingParagraphId}
        videoPossible={capability.capable}
        deckRef={deckRef}
        onClipEnded={playback.startClipEnded}
        openShot={openShot}
        openVideo={openVideo}
      />
      <TransportBar playback={playback} groups={data.groups} hasClips={hasClips} mode={mode} setMode={setMode} clipAudio={clipAudio} setClipAudio={setClipAudio} />
      <header className="watch-header">
        <div>
          <h2>Watch</h2>
          <p className="watch-muted">Play the narration and watch your shots in sync.</p>
        </div>
        <label className="watch-sort">
          Sort
          <select value={sort} onChange={(event) => setSort(event.target.value === "recent" ? "recent" : "order")}>
            <option value="order">In order</option>
            <option value="recent">Recently added</option>
          </select>
        </label>
        <Button variant="secondary" onClick={() => AppEvents.emit("storyboard:export-video", undefined)}>
          Export video
        </Button>
      </header>
      <div className="watch-grid">
        {cards.slice(0, budget).map((entry) => {
          const groupIndex = groupOf(data.groups, entry.shot.id);
          const group = data.groups[groupIndex];
          return (
            <WatchCard
              key={entry.shot.id}
              entry={entry}
              paired={group !== undefined && isPair(group)}
              playing={playback.active && groupIndex === playback.groupIndex}
              selected={entry.shot.id === selectedId}
              onSelect={() => selectCard(entry.shot.id)}
              onPlay={() => playback.playFromGroup(groupIndex)}
            />
          );
        })}
      </div>
      <div ref={sentinel} className="sb-sentinel" aria-hidden="true" />
    </div>
  );
}
