// The storyboard video export dialog: a preview of the shots with their narration, the
// resolution, and the run's progress and result. It opens on the app event
// "storyboard:export-video" (Watch's "Export video" and the project header emit it).
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { AppEvents } from "../../../ipc/app_events";
import { revealItemInDir } from "../../../ipc/facilities";
import { Button } from "../../../ui/button";
import { Modal } from "../../../ui/modal";
import { playAllPlayer, type PlayAllPlayer } from "../../audio/play_all_player";
import { estimatedSecs, exportableGroups, exportShots, RESOLUTIONS, resolutionSize, type ExportResolution } from "./export_payload";
import { useWatchData } from "./use_watch_data";
import { videoExportRun, type ExportRunState, type VideoExportRun } from "./video_export_run";
import { firstEntry, narrationQueue, type WatchEntry } from "./watch_entries";
import { useStill } from "./watch_stage";
import { clockTime, shotCount } from "./watch_texts";
import "./watch.css";

function Thumb({ entry, picked, onPick }: { entry: WatchEntry; picked: boolean; onPick: () => void }) {
  const src = useStill(entry.shot, "thumb");
  return (
    <button type="button" aria-pressed={picked} title={entry.shot.beatDescription.trim() === "" ? "Shot" : entry.shot.beatDescription} onClick={onPick}>
      {src !== null && <img src={src} alt="" loading="lazy" />}
    </button>
  );
}

function Preview({ entry }: { entry: WatchEntry | null }) {
  const src = useStill(entry?.shot ?? null, "full");
  return <div className="watch-export-preview">{src !== null && <img src={src} alt="" />}</div>;
}

const notesLabel = (count: number): string => `${count} ${count === 1 ? "note" : "notes"}`;

function Progress({ state }: { state: ExportRunState }) {
  const indeterminate = state.percent < 0;
  const message = state.message === "" ? "Encoding…" : state.message;
  return (
    <div>
      <div className={`watch-export-bar${indeterminate ? " watch-export-bar--indeterminate" : ""}`} role="progressbar" aria-valuenow={indeterminate ? undefined : state.percent}>
        <span style={indeterminate ? undefined : { width: `${Math.max(2, state.percent)}%` }} />
      </div>
      <p className="watch-muted">
        {message}
        {indeterminate ? "" : ` · ${Math.round(state.percent)}%`}
      </p>
    </div>
  );
}

export interface VideoExportDialogProps {
  projectId: string;
  onClose: () => void;
  run?: VideoExportRun;
  player?: PlayAllPlayer;
}

export function VideoExportDialog({ projectId, onClose, run = videoExportRun, player = playAllPlayer }: VideoExportDialogProps) {
  const data = useWatchData(projectId);
  const state = useSyncExternalStore(run.subscribe, run.getSnapshot);
  const playerState = useSyncExternalStore(player.subscribe, player.getSnapshot);
  const [resolution, setResolution] = useState<ExportResolution>("1080p");
  const [pickedId, setPickedId] = useState<string | null>(null);
  const groups = useMemo(() => exportableGroups(data.groups), [data.groups]);
  const queue = useMemo(() => narrationQueue(groups), [groups]);
  const entries = useMemo(() => groups.map(firstEntry), [groups]);
  const running = state.phase === "preparing" || state.phase === "encoding";
  const previewing = playerState.active;

  // The preview borrows the shared player while the dialog is open.
  useEffect(() => {
    void player.claimQueue(queue);
  }, [player, queue]);
  useEffect(
    () => () => {
      void player.releaseQueue();
      run.reset();
    },
    [player, run],
  );

  const playingId = previewing ? player.getPlayingId() : null;
  const shown = entries.find((entry) => entry.shot.id === playingId) ?? entries.find((entry) => entry.shot.id === pickedId) ?? entries[0] ?? null;
  const { width, height } = resolutionSize(resolution);
  const close = () => {
    if (!running) onClose();
  };

  return (
    <Modal open onClose={close} title="Export storyboard video" size="2xl" closeOnBackdrop={!running} closeOnEscape={!running}>
      <div className="watch-export-body">
        {entries.length === 0 ? (
          <p className="watch-muted">No shots with a chosen image yet. Pick a final image for a shot in the Timeline.</p>
        ) : (
          <>
            <Preview entry={shown} />
            <div className="watch-side-actions">
              <Button
                size="sm"
                variant="secondary"
                disabled={queue.length === 0}
                title={queue.length === 0 ? "No narration to preview" : "Play narration preview"}
                onClick={() => (previewing ? player.pause() : void player.play())}
              >
                {previewing ? "Pause" : "Play"}
              </Button>
            </div>
            <div className="watch-export-strip">
              {entries.map((entry) => (
                <Thumb key={entry.shot.id} entry={entry} picked={entry === shown} onPick={() => !previewing && setPickedId(entry.shot.id)} />
              ))}
            </div>
          </>
        )}
        <p className="watch-muted">
          {shotCount(entries.length)} · ~{clockTime(estimatedSecs(groups))} · {width}×{height} · H.264 .mp4
        </p>
        <label className="watch-sort">
          Resolution
          <select value={resolution} disabled={running} onChange={(event) => setResolution(event.target.value as ExportResolution)}>
            {RESOLUTIONS.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        </label>
        {running && <Progress state={state} />}
        {state.phase === "done" && state.result !== null && (
          <div>
            <p>
              Exported {shotCount(state.result.shotCount)} · {clockTime(state.result.durationSecs)}
              {state.result.skippedCount > 0 ? ` (${state.result.skippedCount} skipped — no image)` : ""}
            </p>
            <p className="watch-muted">{state.result.outputPath}</p>
            {(state.result.notes ?? []).length > 0 && (
              <details className="watch-export-notes">
                <summary>{notesLabel((state.result.notes ?? []).length)}</summary>
                <ul>
                  {(state.result.notes ?? []).map((note) => (
                    <li key={note}>{note}</li>
                  ))}
                </ul>
              </details>
            )}
          </div>
        )}
        {state.phase === "error" && <p className="watch-export-error">{state.error}</p>}
        <footer className="watch-export-footer">
          {running ? (
            <Button disabled>Exporting…</Button>
          ) : state.phase === "done" ? (
            <>
              <Button variant="secondary" onClick={() => state.result !== null && void revealItemInDir(state.result.outputPath).catch((error: unknown) => console.error("[VideoExportDialog] reveal failed:", error))}>
                Show in folder
              </Button>
              <Button onClick={close}>Done</Button>
            </>
          ) : state.phase === "error" ? (
            <>
              <Button variant="secondary" onClick={close}>
                Close
              </Button>
              <Button onClick={() => run.reset()}>Try again</Button>
            </>
          ) : (
            <>
              <Button variant="secondary" onClick={close}>
                Cancel
              </Button>
              <Button disabled={entries.length === 0} onClick={() => void run.run(projectId, exportShots(groups), resolution)}>
                Export…
              </Button>
            </>
          )}
        </footer>
      </div>
    </Modal>
  );
}

/** Keeps the dialog mounted while open; the app event opens it. */
export function VideoExportHost({ projectId }: { projectId: string }) {
  const [open, setOpen] = useState(false);
  useEffect(() => AppEvents.on("storyboard:export-video", () => setOpen(true)), []);
  return open ? <VideoExportDialog projectId={projectId} onClose={() => setOpen(false)} /> : null;
}
