// The figure-count check applied to wide storyboard drafts: its switch, and the download
// of the detector models it needs.
import type { FigcountDownloadProgress } from "../../bindings/types";
import { useNativeEvent } from "../../ipc/use_native_event";
import { Button } from "../../ui/button";
import { PanelError, ToggleRow, useOpenedController } from "./comfy_panel_parts";
import { downloadLine, downloadOffer, FigureCountController, installedSize } from "./figure_count_controller";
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
  useNativeEvent("figcount-download-progress", "FigureCountCard", (progress) => controller.progressed(progress));

  const { status } = state;
  // A build that cannot verify the detectors offers neither the switch nor a download.
  const unavailable = status?.unavailableReason ?? null;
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
      {unavailable !== null && <p className="comfy-muted">{unavailable}</p>}
      {status !== null && unavailable === null && !status.installed && (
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
