// One shot of the Shots view: its chosen still, its range, its pair and clip badges,
// its name and beat.
import { useEffect, useState } from "react";
import type { StoryboardShot } from "../../bindings/types";
import { Spinner } from "../../ui/spinner";
import type { ParagraphEntry } from "./document_paragraphs";
import { displayName, rangeLabel, rangeSlice, ANCHOR_LOST } from "./shot_labels";
import { anchorPosition } from "./shot_ranges";
import { storyboardShots } from "./shots_service";

type Still = { state: "none" } | { state: "resolving" } | { state: "ready"; src: string; full: boolean };

function useChosenStill(shot: StoryboardShot, thumbnailEpoch: number): [Still, () => void] {
  const chosen = shot.chosenGenerationId ?? null;
  const [still, setStill] = useState<Still>(() => {
    if (chosen === null) return { state: "none" };
    const peeked = storyboardShots.peekChosenGenerationImageSrc(chosen, "thumb");
    return peeked === null ? { state: "resolving" } : { state: "ready", src: peeked, full: false };
  });
  useEffect(() => {
    if (chosen === null) {
      setStill({ state: "none" });
      return;
    }
    let live = true;
    void storyboardShots.getChosenGenerationImageSrc(shot, "thumb").then((src) => {
      if (live) setStill(src === null ? { state: "none" } : { state: "ready", src, full: false });
    });
    return () => {
      live = false;
    };
  }, [shot, chosen, thumbnailEpoch]);
  // A missing thumbnail falls back to the full image once.
  const fallBack = () => {
    if (still.state !== "ready" || still.full) return;
    void storyboardShots.getChosenGenerationImageSrc(shot, "full").then((src) => setStill(src === null ? { state: "none" } : { state: "ready", src, full: true }));
  };
  return [still, fallBack];
}

export interface ShotCardProps {
  shot: StoryboardShot;
  paragraphs: readonly ParagraphEntry[] | null;
  paired: boolean;
  thumbnailEpoch: number;
  onOpen: (shotId: string) => void;
}

export function ShotCard({ shot, paragraphs, paired, thumbnailEpoch, onOpen }: ShotCardProps) {
  const [still, fallBack] = useChosenStill(shot, thumbnailEpoch);
  const lost = paragraphs !== null && rangeSlice(shot.startParagraphId, shot.endParagraphId, paragraphs).length === 0;
  const label = lost ? ANCHOR_LOST : rangeLabel(shot.startParagraphId, shot.endParagraphId, paragraphs);
  const position = anchorPosition(shot.anchorPosition);
  const hasClip = shot.chosenVideoGenerationId !== null && shot.chosenVideoGenerationId !== undefined && shot.chosenVideoGenerationId !== "";
  return (
    <button type="button" className="sb-card" onClick={() => onOpen(shot.id)}>
      <div className={`sb-card-still${still.state === "none" ? " sb-card-still--empty" : ""}`}>
        {still.state === "resolving" && <Spinner size="sm" />}
        {still.state === "none" && <span>no chosen image</span>}
        {still.state === "ready" && <img src={still.src} alt="" loading="lazy" decoding="async" onError={fallBack} />}
      </div>
      <div className="sb-card-badges">
        <span className={`sb-chip${lost ? " sb-chip--lost" : ""}`} title={lost ? "Re-anchor from the shot editor" : undefined}>
          {label}
        </span>
        {paired && (
          <span className="sb-chip sb-chip--pair" title={`Paired shot — plays over the ${position === "start" ? "first" : "second"} half of the passage`}>
            {position === "start" ? "Start" : "End"}
          </span>
        )}
        {hasClip && (
          <span className="sb-chip" title="Has a chosen video clip">
            Clip
          </span>
        )}
      </div>
      <p className="sb-card-name">{displayName(shot.title, label)}</p>
      {shot.beatDescription !== "" && <p className="sb-card-beat">{shot.beatDescription}</p>}
    </button>
  );
}
