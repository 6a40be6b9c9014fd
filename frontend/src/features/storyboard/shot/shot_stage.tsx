// The shot's stage: the shown generation large, with its image menu, fullscreen viewer, the
// shot-image choice and its facts.
import { useCallback, useEffect, useState } from "react";
import type { StoryboardShotGeneration } from "../../../bindings/types";
import { Button } from "../../../ui/button";
import { Spinner } from "../../../ui/spinner";
import { FactsStrip } from "../generation/facts_strip";
import { FullscreenButton, FullscreenViewer } from "../generation/fullscreen_viewer";
import { generationFacts } from "../generation/image_facts";
import { generationMenuItems, ImageContextMenu, type ContextMenuAt } from "../generation/image_context_menu";
import { tileErrorText } from "../generation/reference_tile";

export function ShotStage({ generation, chosen, onChoose, onDelete, loadSrc }: { generation: StoryboardShotGeneration | null; chosen: boolean; onChoose: () => void; onDelete: () => void; loadSrc: (id: string) => Promise<string | null> }) {
  const key = generation === null ? "" : `${generation.id}|${generation.renderedAt ?? ""}`;
  const [image, setImage] = useState<{ key: string; src: string | null } | null>(null);
  const [menu, setMenu] = useState<ContextMenuAt | null>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const closeFullscreen = useCallback(() => setFullscreen(false), []);
  useEffect(() => {
    if (generation === null || generation.status !== "rendered") return;
    let current = true;
    void loadSrc(generation.id).then((src) => current && setImage({ key, src }));
    return () => {
      current = false;
    };
  }, [generation, key, loadSrc]);
  if (generation === null) return <p className="gen-hint">No generations yet. Compose the shot below, then send to see results here.</p>;
  const src = image?.key === key ? image.src : null;
  return (
    <div className="shot-stage">
      {generation.status === "error" ? (
        <p className="gen-error-text">{tileErrorText(generation.errorMessage)}</p>
      ) : generation.status === "generating" ? (
        <p>
          <Spinner size="sm" /> Generating…
        </p>
      ) : (
        src !== null && (
          <span className="gen-image-frame">
            <img
              className="shot-stage-image"
              src={src}
              alt=""
              onContextMenu={(event) => {
                event.preventDefault();
                setMenu({ x: event.clientX, y: event.clientY });
              }}
            />
            <FullscreenButton onOpen={() => setFullscreen(true)} />
          </span>
        )
      )}
      {fullscreen && src !== null && <FullscreenViewer src={src} onClose={closeFullscreen} />}
      <ImageContextMenu at={menu} items={generationMenuItems(generation.promptUsed)} onClose={() => setMenu(null)} />
      <div className="gen-chip-row">
        {chosen ? (
          <span className="gen-rail-chosen" title="This is what plays in Watch.">
            Shot image
          </span>
        ) : (
          generation.status === "rendered" && (
            <Button size="sm" variant="secondary" title="This is what plays in Watch." onClick={onChoose}>
              Set as shot image
            </Button>
          )
        )}
        {!generation.id.startsWith("pending-") && (
          <Button size="sm" variant="ghost" onClick={onDelete}>
            Delete
          </Button>
        )}
      </div>
      {generation.status === "rendered" && <FactsStrip facts={generationFacts(generation)} />}
    </div>
  );
}
