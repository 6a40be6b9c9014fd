// The figure-count check applied to wide storyboard drafts: its switch, and the download
// of the detector models it needs.
import type { FigcountDownloadProgress } from "../../bindings/types";
import { useNativeEvent } from "../../ipc/use_native_event";
import { Button } from "../../ui/button";
import { PanelError, ToggleRow, useOpenedController } from "./comfy_panel_parts";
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
  const [controller, state] = useOpenedController(() => new FigureCountController());
  useNativeEvent<FigcountDownloadProgress>(FIGCOUNT_PROGRESS_EVENT, "FigureCountCard", (progress) => controller.progressed(progress));

  const { status } = state;
  return (
    <div className="comfy-panel">
      <PanelError message={state.error} />
      {status !== null && status.installed && (
        <>
          <ToggleRow
            title="Re-roll drafts with the wrong figure count"
            text="Adds a few seconds of CPU work to each wide draft while the detector runs."
            checked={status.enabled}
            disabled={state.busy !== "none"}
            onChange={(enabled) => void controller.setEnabled(enabled)}
          />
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
