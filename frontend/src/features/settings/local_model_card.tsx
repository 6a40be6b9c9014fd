// One local model on the Models tab: its status line, the download offer and, once the
// model is on disk, the menu that deletes it.
import { useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { Button } from "../../ui/button";
import { Menu } from "../../ui/menu";
import { isUsable, type EngineStatus } from "../engines/engine_status";
import { modelDownloadTracker, type ModelKey } from "../engines/model_download_tracker";
import {
  dotColour,
  offersDownload,
  reportedStatus,
  shouldReport,
  showsProgress,
  shownStatus,
  statusLabel,
  type ShownStatus,
  type StatusWording,
} from "./local_model_status";
import { SettingsCard } from "./settings_card";

/** What the card shows of a model, with every change told to the download tracker. */
function useShownStatus(key: ModelKey, live: EngineStatus): ShownStatus {
  useSyncExternalStore(modelDownloadTracker.subscribe, modelDownloadTracker.getVersion);
  const reported = useRef<ShownStatus | null>(null);
  useEffect(() => {
    if (!shouldReport(reported.current, live)) return;
    reported.current = reportedStatus(live);
    modelDownloadTracker.updateModel(key, reported.current.status, reported.current.pct);
  }, [key, live]);
  return shownStatus(live, modelDownloadTracker.getModel(key));
}

export interface ModelDeletion {
  /** The model's name in the menu: "Delete {name}". */
  name: string;
  run: () => Promise<void>;
  busy: boolean;
}

type DeleteStep = "menu" | "confirm" | "deleting";

function DeleteControl({ deletion }: { deletion: ModelDeletion }) {
  const [step, setStep] = useState<DeleteStep>("menu");
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLButtonElement>(null);
  const { name, busy } = deletion;

  if (step === "menu") {
    return (
      <>
        <button ref={anchor} type="button" className="local-model__more" aria-label={`More actions for ${name}`} onClick={() => setOpen(!open)}>
          ⋯
        </button>
        <Menu
          anchor={anchor}
          align="end"
          open={open}
          onClose={() => setOpen(false)}
          items={[{ label: busy ? `${name} is busy` : `Delete ${name}`, disabled: busy, onSelect: () => setStep("confirm") }]}
        />
      </>
    );
  }

  const remove = async () => {
    setStep("deleting");
    try {
      await deletion.run();
    } finally {
      setStep("menu");
    }
  };
  return (
    <span className="local-model__confirm">
      <span>{`Delete ${name}?`}</span>
      <Button variant="danger" size="sm" disabled={step === "deleting"} onClick={() => void remove()}>
        {step === "deleting" ? "Deleting..." : "Delete"}
      </Button>
      <Button variant="ghost" size="sm" disabled={step === "deleting"} onClick={() => setStep("menu")}>
        Cancel
      </Button>
    </span>
  );
}

export interface LocalModelCardProps {
  title: string;
  description: string;
  trackerKey: ModelKey;
  wording: StatusWording;
  live: EngineStatus;
  downloadLabel: string;
  /** False until the page has given the statuses time to arrive, and for engines this build lacks. */
  downloadsOffered: boolean;
  download: () => Promise<void>;
  deletion?: ModelDeletion;
  /** Shown in place of the status line when this machine cannot run the model. */
  blockedNote?: string | null;
  children?: ReactNode;
}

export function LocalModelCard(props: LocalModelCardProps) {
  const { live, wording, deletion, blockedNote = null } = props;
  const shown = useShownStatus(props.trackerKey, live);
  const label = statusLabel(wording, shown, live.status === "error" ? live.message : null);
  const canDownload = blockedNote === null && props.downloadsOffered && offersDownload(wording, shown.status);

  const startDownload = () => {
    void modelDownloadTracker.run(props.download);
  };

  return (
    <SettingsCard title={props.title} description={props.description}>
      <div className="local-model__row">
        {blockedNote === null ? (
          <span className="local-model__status">
            <span className={`local-model__dot local-model__dot--${dotColour(shown.status)}`} aria-hidden="true" />
            {label}
          </span>
        ) : (
          <p className="local-model__blocked">{blockedNote}</p>
        )}
        {deletion !== undefined && isUsable(shown) && <DeleteControl deletion={deletion} />}
      </div>
      {blockedNote === null && showsProgress(shown) && (
        <div className="local-model__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={shown.pct ?? 0}>
          <span style={{ width: `${shown.pct ?? 0}%` }} />
        </div>
      )}
      {canDownload && (
        <div className="settings-actions settings-actions--start">
          <Button size="sm" onClick={startDownload}>
            {props.downloadLabel}
          </Button>
        </div>
      )}
      {props.children}
    </SettingsCard>
  );
}
