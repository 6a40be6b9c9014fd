// The right-hand panel of storyboard mode: the compositions of whichever workspace is
// open, read from the bridges in the order transcript, sheet, clips.
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type MouseEvent } from "react";
import type { StoryboardShotGeneration } from "../../../bindings/types";
import { Spinner } from "../../../ui/spinner";
import { generationMenuItems, ImageContextMenu, type ContextMenuAt } from "./image_context_menu";
import { ReferenceTile, tileErrorText } from "./reference_tile";
import { assetSheetBridge, clipRailBridge, shotTranscriptBridge, type AssetSheet, type ClipRail, type FailedAttempt, type ShotTranscript } from "./rail_bridges";
import "./generation.css";

export const LONG_PROMPT = 140;

export type RailEntry = { kind: "generation"; createdAt: string; generation: StoryboardShotGeneration } | { kind: "failure"; createdAt: string; failure: FailedAttempt };

/** Generations and unsent failures together, oldest first. */
export function railEntries(generations: readonly StoryboardShotGeneration[], failures: readonly FailedAttempt[]): RailEntry[] {
  const entries: RailEntry[] = [
    ...generations.map((generation): RailEntry => ({ kind: "generation", createdAt: generation.createdAt, generation })),
    ...failures.map((failure): RailEntry => ({ kind: "failure", createdAt: failure.createdAt, failure })),
  ];
  return entries.sort((a, b) => Date.parse(a.createdAt) - Date.parse(b.createdAt));
}

const clock = (iso: string): string => new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
const refs = (count: number): string => `${count} ${count === 1 ? "ref" : "refs"}`;
export const queueText = (pending: number): string => (pending > 0 ? `${pending} pending` : "idle");

function Thumb({ generation, load }: { generation: StoryboardShotGeneration; load: ShotTranscript["loadThumb"] }) {
  const key = `${generation.id}|${generation.renderedAt ?? ""}`;
  const [image, setImage] = useState<{ key: string; src: string | null } | null>(null);
  useEffect(() => {
    if (generation.status !== "rendered") return;
    let current = true;
    void load(generation).then((src) => current && setImage({ key, src }));
    return () => {
      current = false;
    };
  }, [generation, key, load]);
  if (generation.status === "generating") return <span className="gen-rail-thumb"><Spinner size="sm" /></span>;
  if (generation.status === "error") return <span className="gen-rail-thumb gen-rail-thumb--error">!</span>;
  const src = image?.key === key ? image.src : null;
  return <span className="gen-rail-thumb">{src !== null && <img src={src} alt="" />}</span>;
}

/** A failed render's "Retry"; the click stays off the row it sits in. */
function RetryButton({ onRetry }: { onRetry: () => void }) {
  return (
    <button
      type="button"
      className="gen-link-button"
      title="Retry with the same inputs"
      onClick={(event) => {
        event.stopPropagation();
        onRetry();
      }}
    >
      Retry
    </button>
  );
}

function GenerationRow({ transcript, generation, onMenu }: { transcript: ShotTranscript; generation: StoryboardShotGeneration; onMenu: (event: MouseEvent, generation: StoryboardShotGeneration) => void }) {
  const [full, setFull] = useState(false);
  const prompt = generation.promptUsed ?? "";
  const selected = transcript.selectedId === generation.id;
  return (
    <li
      className={`gen-rail-row${selected ? " gen-rail-row--selected" : ""}`}
      onClick={() => transcript.select(generation.id)}
      onContextMenu={(event) => onMenu(event, generation)}
    >
      <Thumb generation={generation} load={transcript.loadThumb} />
      <div className="gen-rail-body">
        {prompt.trim() === "" ? <em className="gen-rail-prompt">Compiled shot</em> : <p className={`gen-rail-prompt${full ? "" : " gen-rail-prompt--clamped"}`}>{prompt}</p>}
        {prompt.length > LONG_PROMPT && (
          <button
            type="button"
            className="gen-link-button"
            onClick={(event) => {
              event.stopPropagation();
              setFull(!full);
            }}
          >
            {full ? "Collapse prompt" : "Show full prompt"}
          </button>
        )}
        <p className="gen-rail-meta">
          <span>{clock(generation.createdAt)}</span>
          <span>{refs(generation.refsUsed)}</span>
          {generation.status === "generating" && <span>{transcript.progressText ?? "Generating…"}</span>}
          {generation.status === "error" && <span className="gen-error-text">{tileErrorText(generation.errorMessage)}</span>}
          {transcript.chosenId === generation.id && <span className="gen-rail-chosen">Shot image</span>}
        </p>
        {generation.status === "error" && <RetryButton onRetry={() => transcript.retryGeneration(generation.id)} />}
      </div>
    </li>
  );
}

function FailureRow({ transcript, failure }: { transcript: ShotTranscript; failure: FailedAttempt }) {
  return (
    <li className="gen-rail-row gen-rail-row--failed">
      <span className="gen-rail-thumb gen-rail-thumb--error">!</span>
      <div className="gen-rail-body">
        <p className="gen-error-text" title={failure.params.prompt}>
          {tileErrorText(failure.errorMessage)}
        </p>
        <p className="gen-rail-meta">
          <span>{clock(failure.createdAt)}</span>
        </p>
        <button type="button" className="gen-link-button" onClick={() => transcript.retryFailure(failure.id)}>
          Retry
        </button>
        <button type="button" className="gen-link-button" title="Dismiss" aria-label="Dismiss failed attempt" onClick={() => transcript.dismissFailure(failure.id)}>
          ×
        </button>
      </div>
    </li>
  );
}

function TranscriptView({ transcript }: { transcript: ShotTranscript }) {
  const entries = railEntries(transcript.generations, transcript.failures);
  const list = useRef<HTMLOListElement>(null);
  const [menu, setMenu] = useState<{ at: ContextMenuAt; prompt: string | null } | null>(null);
  const newest = entries.at(-1);
  const newestKey = newest === undefined ? "" : newest.kind === "generation" ? `${newest.generation.id}:${newest.generation.status}` : newest.failure.id;
  useLayoutEffect(() => {
    const element = list.current;
    if (element !== null) element.scrollTop = element.scrollHeight;
  }, [entries.length, newestKey]);
  if (entries.length === 0) return <p className="gen-rail-empty">Nothing generated yet. What you send below becomes the first entry here.</p>;
  const openMenu = (event: MouseEvent, generation: StoryboardShotGeneration) => {
    event.preventDefault();
    setMenu({ at: { x: event.clientX, y: event.clientY }, prompt: generation.promptUsed ?? null });
  };
  return (
    <>
      <ol ref={list} className="gen-rail-list">
        {entries.map((entry) =>
          entry.kind === "generation" ? (
            <GenerationRow key={entry.generation.id} transcript={transcript} generation={entry.generation} onMenu={openMenu} />
          ) : (
            <FailureRow key={entry.failure.id} transcript={transcript} failure={entry.failure} />
          ),
        )}
      </ol>
      <ImageContextMenu at={menu?.at ?? null} items={generationMenuItems(menu?.prompt)} onClose={() => setMenu(null)} />
    </>
  );
}

function QueueBadge({ pending }: { pending: number }) {
  return (
    <span className="gen-queue">
      <span className="gen-section-heading">Queue</span> {queueText(pending)}
    </span>
  );
}

function SheetView({ sheet }: { sheet: AssetSheet }) {
  const images = [...sheet.images].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
  return (
    <>
      <div className="gen-rail-subheader">
        <span>{sheet.sheetLabel}</span>
        <QueueBadge pending={sheet.inFlightCount} />
        <span>
          v{sheet.versionNumber} · {images.length} images
        </span>
      </div>
      {images.length === 0 ? (
        sheet.isLoading ? (
          <Spinner />
        ) : (
          <p className="gen-rail-empty">No reference images yet. What you send from the workspace becomes the first one here.</p>
        )
      ) : (
        <ul className="gen-rail-tiles">
          {images.map((image) => (
            <ReferenceTile key={image.id} image={image} src={sheet.imageSrc(image)} selected={sheet.selectedId === image.id} progressText={sheet.progressText} onSelect={sheet.select} actions={sheet.actions} />
          ))}
        </ul>
      )}
    </>
  );
}

function ClipsView({ rail }: { rail: ClipRail }) {
  const total = rail.lanes.reduce((sum, lane) => sum + lane.clips.length, 0);
  return (
    <>
      <div className="gen-rail-subheader">
        <span>Clips</span>
        <QueueBadge pending={rail.inFlightCount} />
        <span>
          {total} {total === 1 ? "clip" : "clips"}
        </span>
      </div>
      {total === 0 ? (
        <p className="gen-rail-empty">No clips yet. Pick a start image, describe the motion, and generate.</p>
      ) : (
        rail.lanes.map((lane) => (
          <section key={lane.title} className="gen-rail-lane">
            {rail.lanes.length > 1 && <h4 className="gen-section-heading">{lane.title}</h4>}
            {lane.clips.length === 0 ? (
              <p className="gen-hint">Not rendered yet.</p>
            ) : (
              <ul className="gen-rail-tiles">
                {lane.clips.map((clip) => {
                  const poster = rail.posterSrc(clip);
                  return (
                    <li key={clip.id} className="gen-rail-clip">
                      {clip.status === "generating" ? (
                        <span>
                          <Spinner size="sm" /> {rail.progressText ?? "Rendering…"}
                        </span>
                      ) : clip.status === "error" ? (
                        <span className="gen-error-text">{tileErrorText(clip.errorMessage, "Failed")}</span>
                      ) : (
                        <>
                          {poster === null ? <span aria-hidden="true">🎞</span> : <img src={poster} alt="" />}
                          {clip.durationSecs != null && <span>{clip.durationSecs.toFixed(1)}s</span>}
                          {rail.chosenId === clip.id && <span className="gen-rail-chosen">Chosen</span>}
                        </>
                      )}
                    </li>
                  );
                })}
              </ul>
            )}
          </section>
        ))
      )}
    </>
  );
}

export function CompositionsRail() {
  const transcript = useSyncExternalStore(shotTranscriptBridge.subscribe, shotTranscriptBridge.getSnapshot, shotTranscriptBridge.getSnapshot);
  const sheet = useSyncExternalStore(assetSheetBridge.subscribe, assetSheetBridge.getSnapshot, assetSheetBridge.getSnapshot);
  const clips = useSyncExternalStore(clipRailBridge.subscribe, clipRailBridge.getSnapshot, clipRailBridge.getSnapshot);
  const name = transcript?.displayName ?? sheet?.displayName ?? clips?.displayName ?? null;
  return (
    <aside className="gen-rail" aria-label="Compositions">
      <header className="gen-rail-header">
        <h3>Compositions</h3>
        {name !== null && <span className="gen-rail-name">{name}</span>}
      </header>
      {transcript !== null ? (
        <TranscriptView transcript={transcript} />
      ) : sheet !== null ? (
        <SheetView sheet={sheet} />
      ) : clips !== null ? (
        <ClipsView rail={clips} />
      ) : (
        <p className="gen-rail-empty">Open a shot, asset or video workspace to see its compositions here.</p>
      )}
    </aside>
  );
}
