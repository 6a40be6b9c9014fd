// The top half of Watch: the shown cue's picture (a chosen still, or in video mode its
// clip kept in step with the narration), the fullscreen view, and the side column with
// the shot's pill, its actions and its passage.
import { useEffect, useRef, useState, type RefObject } from "react";
import type { StoryboardShot } from "../../../bindings/types";
import { Button } from "../../../ui/button";
import { FullscreenButton, FullscreenViewer } from "../generation/fullscreen_viewer";
import { storyboardShots } from "../shots_service";
import { ClipDeck, type ClipDeckHandle } from "./clip_deck";
import { clipTargetSecs, type Cue } from "./cue_plan";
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

/** The stage picture: the new image fades in over the previous one, which goes after the fade. */
function StageImage({ src, onSize }: { src: string | null; onSize: (ratio: number) => void }) {
  const [layers, setLayers] = useState<string[]>(src === null ? [] : [src]);
  useEffect(() => {
    if (src === null) return;
    setLayers((old) => (old[old.length - 1] === src ? old : [...old.slice(-1), src]));
    const timer = setTimeout(() => setLayers([src]), IMAGE_DROP_MS);
    return () => clearTimeout(timer);
  }, [src]);
  return (
    <>
      {layers.map((layer) => (
        <img
          key={layer}
          className="watch-stage-image"
          src={layer}
          alt=""
          onLoad={(event) => {
            const image = event.currentTarget;
            if (image.naturalWidth > 0 && image.naturalHeight > 0) onSize(image.naturalWidth / image.naturalHeight);
          }}
        />
      ))}
    </>
  );
}

/** The previous image is dropped once the 300 ms cross-fade is over. */
const IMAGE_DROP_MS = 340;

export interface StageProps {
  projectId: string;
  entry: WatchEntry | null;
  cue: Cue | null;
  /** The clip cue after this one, loaded ahead. */
  nextCue: Cue | null;
  videoMode: boolean;
  clipAudio: boolean;
  playing: boolean;
  sinceGroupBegan: number;
  sinceFlip: number | null;
  playingParagraphId: string | null;
  videoPossible: boolean;
  deckRef: RefObject<ClipDeckHandle | null>;
  onClipEnded: () => void;
  openShot: (shotId: string) => void;
  openVideo: (shotId: string) => void;
}

export function WatchStage(props: StageProps) {
  const { entry, cue, videoMode, playing } = props;
  const still = useStill(entry?.shot ?? null, "full");
  const [fullscreen, setFullscreen] = useState(false);
  const [clipError, setClipError] = useState<string | null>(null);
  // 16:9 until the first picture says otherwise.
  const [ratio, setRatio] = useState<number | null>(null);
  const clip = videoMode && cue?.source === "clip" ? cue.clip : null;
  const next = videoMode ? (props.nextCue?.clip ?? null) : null;
  const paragraphRef = useRef<HTMLParagraphElement>(null);

  useEffect(() => setClipError(null), [clip?.id]);
  useEffect(() => {
    paragraphRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [props.playingParagraphId]);

  const label = entry?.anchorLabel ?? "";
  return (
    <section className="watch-stage">
      <div className="watch-stage-frame" style={ratio === null ? undefined : { aspectRatio: String(ratio) }}>
        <StageImage src={still} onSize={(value) => setRatio((old) => old ?? value)} />
        {videoMode && (
          <ClipDeck
            ref={props.deckRef}
            projectId={props.projectId}
            current={clipError === null ? clip : null}
            next={next}
            playing={playing}
            targetSecs={cue === null ? 0 : clipTargetSecs(cue, props.sinceGroupBegan, props.sinceFlip)}
            clipAudio={props.clipAudio}
            onEnded={props.onClipEnded}
            onError={setClipError}
          />
        )}
        {clipError !== null && <p className="watch-stage-overlay">Clip couldn’t play — {clipError}</p>}
        {still !== null && <FullscreenButton onOpen={() => setFullscreen(true)} />}
      </div>
      {fullscreen && still !== null && <FullscreenViewer src={still} label={`Shot ${label}`} onClose={() => setFullscreen(false)} />}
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
