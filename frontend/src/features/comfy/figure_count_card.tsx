// The figure-count check applied to wide storyboard drafts: its switch, and the download
// of the detector models it needs.
import { useEffect, useState, useSyncExternalStore } from "react";
import type { FigcountDownloadProgress } from "../../bindings/types";
import { useNativeEvent } from "../../ipc/use_native_event";
import { Button } from "../../ui/button";
import { Switch } from "../../ui/switch";
import { downloadLine, downloadOffer, FIGCOUNT_PROGRESS_EVENT, FigureCountController, installedSize } from "./figure_count_controller";
import "./comfy.css";

function DownloadProgress({ progress }: { progress: FigcountDownloadProgress }) {
  const percent = Math.min(100, Math.max(0, Math.round(progress.percent)));
  return (
    <div className="comfy-progress">
      <p className="comfy-muted">{downloadLine(progress)}</p>
      <div className="comfy-progress__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
        <span style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

/** The card's body; the settings page gives it its title and description. */
export function FigureCountCard() {
  const [controller] = useState(() => new FigureCountController());
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  useEffect(() => {
    void controller.open();
    return () => controller.dispose();
  }, [controller]);
  useNativeEvent<FigcountDownloadProgress>(FIGCOUNT_PROGRESS_EVENT, "FigureCountCard", (progress) => controller.progressed(progress));

  const { status } = state;
  return (
    <div className="comfy-panel">
      {state.error !== null && (
        <p className="comfy-line comfy-line--error" role="alert">
          {state.error}
        </p>
      )}
      {status !== null && status.installed && (
        <>
          <div className="comfy-toggle">
            <span>
              <span className="comfy-toggle__title">Re-roll drafts with the wrong figure count</span>
              <span className="comfy-muted">Adds a few seconds of CPU work to each wide draft while the detector runs.</span>
            </span>
            <Switch checked={status.enabled} disabled={state.busy !== "none"} onChange={(enabled) => void controller.setEnabled(enabled)} />
          </div>
          <p className="comfy-muted">{installedSize(status.bytesTotal)}</p>
        </>
      )}
      {status !== null && !status.installed && (
        <>
          <p className="comfy-muted">{downloadOffer(status.path)}</p>
          {state.busy === "downloading" && state.progress !== null && <DownloadProgress progress={state.progress} />}
          <div className="comfy-actions comfy-actions--start">
            <Button size="sm" loading={state.busy === "downloading"} disabled={state.busy !== "none"} onClick={() => void controller.download()}>
              {state.downloadFailed ? "Retry download" : "Download models (~350 MB)"}
            </Button>
          </div>
        </>
      )}
    </div>
  );
}
