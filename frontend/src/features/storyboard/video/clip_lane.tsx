// One half's clips: the stage with the selected clip (or its render, or its failure),
// the clip's facts and choices, the list of clips, and the render button with its gate.
import { useEffect, useMemo, useState } from "react";
import type { StoryboardShotVideoGeneration } from "../../../bindings/types";
import { revealItemInDir } from "../../../ipc/facilities";
import { logFailure } from "../../../ipc/failure_log";
import { Button } from "../../../ui/button";
import { Spinner } from "../../../ui/spinner";
import { tileErrorText } from "../generation/reference_tile";
import { shortSeed } from "../generation/seeds";
import { storyboardShots } from "../shots_service";
import { browserClipDeps, ClipSourceCache, playbackErrorText } from "./clip_source";
import { framesFor, oneDecimal } from "./frame_grid";

export interface ClipLaneProps {
  projectId: string;
  title: string;
  lengthSecs: number;
  clips: readonly StoryboardShotVideoGeneration[];
  selected: StoryboardShotVideoGeneration | null;
  chosenId: string | null;
  progressText: string | null;
  gate: string | null;
  warnings: readonly string[];
  onSelect: (clipId: string) => void;
  onToggleChosen: (clipId: string) => void;
  onDelete: (clipId: string) => void;
  onGenerate: () => void;
}

function ClipPlayer({ projectId, clip }: { projectId: string; clip: StoryboardShotVideoGeneration }) {
  const cache = useMemo(() => new ClipSourceCache(browserClipDeps(() => storyboardShots.projectFolder())), []);
  const [src, setSrc] = useState<string | null>(null);
  const [poster, setPoster] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [path, setPath] = useState<string | null>(null);
  const fail = (text: string) => {
    logFailure(`[VideoWorkspace] the clip ${clip.id} would not play:`, text);
    setError(text);
  };
  useEffect(() => () => cache.clear(), [cache]);
  useEffect(() => {
    let live = true;
    setSrc(null);
    setError(null);
    void cache.source(projectId, clip).then((minted) => {
      if (!live) return;
      if (minted.ok) setSrc(minted.src);
      else fail(minted.error);
    });
    void storyboardShots.getShotVideoPath(clip).then((next) => live && setPath(next));
    if (clip.posterPath) void storyboardShots.getShotVideoPosterSrc(clip).then((next) => live && setPoster(next));
    return () => {
      live = false;
    };
  }, [projectId, clip.id, clip.renderedAt]);
  if (error !== null)
    return (
      <div className="vid-clip-error">
        <p>Couldn’t play this clip in the app.</p>
        <p className="gen-hint">{error}</p>
        {path !== null && (
          <Button size="sm" variant="secondary" title={path} onClick={() => void revealItemInDir(path).catch((failure: unknown) => console.error("[VideoWorkspace] reveal failed:", failure))}>
            Reveal in folder
          </Button>
        )}
      </div>
    );
  if (src === null) return <Spinner />;
  return (
    <video
      className="vid-player"
      src={src}
      poster={poster ?? undefined}
      controls
      playsInline
      onError={(event) => fail(playbackErrorText(event.currentTarget.error?.code, event.currentTarget.error?.message))}
    />
  );
}

function Stage({ projectId, selected, progressText }: { projectId: string; selected: StoryboardShotVideoGeneration | null; progressText: string | null }) {
  if (selected === null) return <p className="gen-hint">No clips yet. Pick a start image, describe the motion, and generate.</p>;
  if (selected.status === "generating")
    return (
      <div className="vid-stage-busy">
        <Spinner /> <span>{progressText ?? "Rendering…"}</span>
      </div>
    );
  if (selected.status === "error") return <p className="gen-error-text">{tileErrorText(selected.errorMessage, "The render failed.")}</p>;
  return <ClipPlayer projectId={projectId} clip={selected} />;
}

export function ClipLane(props: ClipLaneProps) {
  const { selected, chosenId } = props;
  const chosen = selected !== null && selected.id === chosenId;
  return (
    <section className="vid-lane">
      <header className="vid-lane-head">
        <h3>{props.title}</h3>
        <span className="gen-hint">
          {oneDecimal(props.lengthSecs)} s · {framesFor(props.lengthSecs)} frames
        </span>
      </header>
      <div className="vid-stage">
        <Stage projectId={props.projectId} selected={selected} progressText={props.progressText} />
      </div>
      {selected !== null && selected.status === "rendered" && (
        <div className="vid-clip-facts">
          <span className="gen-fact">
            {oneDecimal(selected.durationSecs ?? 0)} s · {selected.width ?? "?"}×{selected.height ?? "?"}
            {selected.seedUsed != null ? ` · seed ${shortSeed(selected.seedUsed)}` : ""}
          </span>
          <Button size="sm" variant={chosen ? "primary" : "secondary"} title={chosen ? "Clear this shot's chosen clip" : "Make this the shot's clip"} onClick={() => props.onToggleChosen(selected.id)}>
            {chosen ? "Chosen ✓" : "Use this clip"}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => props.onDelete(selected.id)}>
            Delete
          </Button>
        </div>
      )}
      {props.clips.length > 1 && (
        <div className="gen-chip-row">
          {props.clips.map((clip, index) => (
            <button key={clip.id} type="button" className={`gen-option${clip.id === selected?.id ? " gen-option--on" : ""}`} onClick={() => props.onSelect(clip.id)}>
              {clip.status === "generating" ? "…" : clip.status === "error" ? "Failed" : `#${props.clips.length - index}`}
              {clip.id === chosenId ? " ✓" : ""}
            </button>
          ))}
        </div>
      )}
      <div className="vid-generate">
        <Button disabled={props.gate !== null} title={props.gate ?? "Render this video (⌘↵)"} onClick={props.onGenerate}>
          Generate video
        </Button>
        {props.gate !== null && <span className="gen-hint">{props.gate}</span>}
      </div>
      {props.warnings.map((warning) => (
        <p key={warning} className="vid-warning">
          {warning}
        </p>
      ))}
    </section>
  );
}
