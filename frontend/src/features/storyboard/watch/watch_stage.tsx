// The top half of Watch: the shown cue's picture (a chosen still, or in video mode its
// clip kept in step with the narration), the fullscreen view, and the side column with
// the shot's pill, its actions and its passage.
import { useEffect, useMemo, useRef, useState } from "react";
import type { StoryboardShot } from "../../../bindings/types";
import { Button } from "../../../ui/button";
import { FullscreenButton, FullscreenViewer } from "../generation/fullscreen_viewer";
import { storyboardShots } from "../shots_service";
import { browserClipDeps, ClipSourceCache, playbackErrorText } from "../video/clip_source";
import { CLIP_RESYNC_SECS, clipTargetSecs, type Cue } from "./cue_plan";
import type { WatchEntry } from "./watch_entries";
import { withoutExtension } from "./watch_texts";

export function useStill(shot: StoryboardShot | null, variant: "full" | "thumb"): string | null {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setSrc(shot === null ? null : storyboardShots.peekChosenGenerationImageSrc(shot.chosenGenerationId ?? "", variant));
    if (shot !== null) void storyboardShots.getChosenGenerationImageSrc(shot, variant).then((next) => live && setSrc(next));
    return () => {
      live = false;
    };
  }, [shot, shot?.chosenGenerationId, variant]);
  return src;
}

export interface StageProps {
  projectId: string;
  entry: WatchEntry | null;
  cue: Cue | null;
  videoMode: boolean;
  clipAudio: boolean;
  playing: boolean;
  sinceGroupBegan: number;
  sinceFlip: number | null;
  playingParagraphId: string | null;
  videoPossible: boolean;
  videoRef: React.RefObject<HTMLVideoElement | null>;
  onClipEnded: () => void;
  openShot: (shotId: string) => void;
  openVideo: (shotId: string) => void;
}

export function WatchStage(props: StageProps) {
  const { entry, cue, videoMode, playing } = props;
  const still = useStill(entry?.shot ?? null, "full");
  const [fullscreen, setFullscreen] = useState(false);
  const cache = useMemo(() => new ClipSourceCache(browserClipDeps(() => storyboardShots.shotsFolder())), []);
  const [clipSrc, setClipSrc] = useState<string | null>(null);
  const [clipError, setClipError] = useState<string | null>(null);
  const [shown, setShown] = useState(false);
  const clip = videoMode && cue?.source === "clip" ? cue.clip : null;
  const paragraphRef = useRef<HTMLParagraphElement>(null);

  useEffect(() => () => cache.clear(), [cache]);
  useEffect(() => {
    setClipSrc(null);
    setClipError(null);
    setShown(false);
    if (clip === null) return;
    let live = true;
    void cache.source(props.projectId, clip).then((minted) => {
      if (!live) return;
      if (minted.ok) setClipSrc(minted.src);
      else {
        console.error("[GridPreview] the clip would not play; showing the still:", minted.error);
        setClipError(minted.error);
      }
    });
    return () => {
      live = false;
    };
  }, [clip?.id, clip?.renderedAt]);

  // Keeps the clip in step with the narration; a paused narration holds the clip.
  const video = props.videoRef.current;
  useEffect(() => {
    if (video === null || clip === null || clipSrc === null) return;
    video.muted = !(props.clipAudio && clip.hasAudio);
    video.volume = 0.25;
    if (!playing) {
      video.pause();
      return;
    }
    if (cue === null) return;
    const target = clipTargetSecs(cue, props.sinceGroupBegan, props.sinceFlip);
    if (Math.abs(video.currentTime - target) > CLIP_RESYNC_SECS) video.currentTime = target;
    if (video.paused) void video.play().catch(() => {
      video.muted = true;
      void video.play().catch(() => undefined);
    });
  }, [video, clip, clipSrc, playing, props.sinceGroupBegan, props.sinceFlip, props.clipAudio]);

  useEffect(() => {
    paragraphRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [props.playingParagraphId]);

  const label = entry?.anchorLabel ?? "";
  const clipVisible = clip !== null && clipSrc !== null && clipError === null && shown;
  return (
    <section className="watch-stage">
      <div className="watch-stage-frame">
        {still !== null && <img className="watch-stage-image" src={still} alt="" />}
        {clip !== null && clipSrc !== null && clipError === null && (
          <video
            ref={props.videoRef}
            className={`watch-stage-video${clipVisible ? " watch-stage-video--shown" : ""}`}
            src={clipSrc}
            playsInline
            muted
            onLoadedData={() => setShown(true)}
            onEnded={props.onClipEnded}
            onError={(event) => {
              const error = event.currentTarget.error;
              const text = playbackErrorText(error?.code, error?.message);
              console.error("[GridPreview] the clip would not play; showing the still:", text);
              setClipError(text);
            }}
          />
        )}
        {clipError !== null && <p className="watch-stage-overlay">Clip couldn’t play — {clipError}</p>}
        {still !== null && <FullscreenButton onOpen={() => setFullscreen(true)} />}
      </div>
      {fullscreen && still !== null && <FullscreenViewer src={still} alt={`Shot ${label}`} onClose={() => setFullscreen(false)} />}
      <aside className="watch-side">
        {entry === null ? (
          <p className="watch-muted">Select a shot to preview, or press play to start the narration.</p>
        ) : (
          <>
            {playing && <p className="watch-now">Now playing</p>}
            <span className="sb-chip">
              {label} · {withoutExtension(entry.shot.filePath)}
            </span>
            <div className="watch-side-actions">
              <Button size="sm" variant="secondary" onClick={() => props.openShot(entry.shot.id)}>
                Edit shot
              </Button>
              {props.videoPossible && (
                <Button size="sm" variant="secondary" onClick={() => props.openVideo(entry.shot.id)}>
                  Make video
                </Button>
              )}
              {entry.clip !== null && <span className="sb-chip">Clip</span>}
            </div>
            <div className="watch-passage">
              {entry.paragraphs.length === 0 ? (
                <p className="watch-muted">No anchored passage.</p>
              ) : (
                entry.paragraphs.map((paragraph) => {
                  const current = paragraph.id === props.playingParagraphId;
                  return (
                    <p key={paragraph.id} ref={current ? paragraphRef : undefined} className={current ? "watch-passage--playing" : undefined}>
                      {paragraph.text}
                    </p>
                  );
                })
              )}
            </div>
          </>
        )}
      </aside>
    </section>
  );
}
