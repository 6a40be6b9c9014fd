import { useState } from "react";
import { Link } from "react-router-dom";
import { Button } from "../../ui/button";
import { embeddingService } from "../engines/embedding_service";
import { localLlmService } from "../engines/local_llm_service";
import { localTtsService } from "../engines/local_tts_service";
import { modelDownloadTracker } from "../engines/model_download_tracker";
import { hasSettingsTab } from "../settings/settings_tabs";
import { BANNER_DISMISSED_KEY, bannerView, isInstalled, needsDownload, sizeLabel, type LocalModel } from "./model_summary";
import { useLocalModels } from "./use_local_models";

const MODELS_LINK = "/settings?tab=models&arm=local";
const FADE_MS = 250;
const DISMISS_AFTER_MS = 260;

const DOWNLOADS: Record<LocalModel["key"], () => Promise<void>> = {
  llm: () => localLlmService.download(),
  embedding: () => embeddingService.download(),
  zarozav: () => localTtsService.downloadZarozav(),
  voiceClone: () => localTtsService.downloadVoiceClone(),
};

function readDismissed(): boolean {
  try {
    return localStorage.getItem(BANNER_DISMISSED_KEY) === "true";
  } catch {
    return false;
  }
}

function ModelChip({ model }: { model: LocalModel }) {
  const downloading = model.status === "downloading";
  const pct = Math.round(model.pct ?? 0);
  const style = downloading ? { backgroundSize: `${pct}% 100%` } : undefined;
  let mark = <span className="home-chip__dot home-chip__dot--faint" aria-hidden="true" />;
  if (isInstalled(model)) mark = <span className="home-chip__check" aria-hidden="true">✓</span>;
  else if (downloading) mark = <span className="home-chip__dot home-chip__dot--pulse" aria-hidden="true" />;
  else if (model.failure !== null) mark = <span className="home-chip__dot home-chip__dot--failed" aria-hidden="true" />;
  return (
    <span className={`home-chip${downloading ? " home-chip--downloading" : ""}`} style={style}>
      {mark}
      <span>{model.label}</span>
      <span className="home-chip__size">{downloading ? `${pct}%` : sizeLabel(model.sizeGb)}</span>
    </span>
  );
}

/** The offer to download the local models, and its thanks once they are all in. */
export function ModelsSetupBanner() {
  const models = useLocalModels();
  const [dismissed, setDismissed] = useState(readDismissed);
  const [fading, setFading] = useState(false);
  // The models hook follows the tracker, so its started flag is current at every render.
  const view = bannerView(models, dismissed, modelDownloadTracker.started);
  if (view.kind === "hidden") return null;

  const dismiss = () => {
    try {
      localStorage.setItem(BANNER_DISMISSED_KEY, "true");
    } catch (error) {
      console.error("[ModelsSetupBanner] could not store the dismissal:", error);
    }
    setDismissed(true);
  };

  const downloadAll = () => {
    modelDownloadTracker.markStarted();
    for (const model of view.models) {
      if (needsDownload(model)) void modelDownloadTracker.run(DOWNLOADS[model.key]);
    }
  };

  const chips = (
    <div className="home-banner__chips">
      {view.models.map((model) => (
        <ModelChip key={model.key} model={model} />
      ))}
    </div>
  );

  if (view.kind === "complete") {
    return (
      <section
        className={`home-banner home-banner--done${fading ? " home-banner--fading" : ""}`}
        style={{ transitionDuration: `${FADE_MS}ms` }}
        aria-label="Setup complete"
      >
        <p className="home-banner__label">Setup complete</p>
        <h2 className="home-banner__title font-display">You’re ready to write offline. All models installed.</h2>
        <p className="home-banner__text">
          {view.totalGb} GB downloaded. Chat, narration, and image generation now run on your computer with no token
          limits and no internet required.
        </p>
        {chips}
        <div className="home-banner__actions">
          <Button
            variant="secondary"
            onClick={() => {
              setFading(true);
              setTimeout(dismiss, DISMISS_AFTER_MS);
            }}
          >
            Got it · dismiss
          </Button>
        </div>
      </section>
    );
  }

  const failures = view.models.filter((model) => model.failure !== null);
  return (
    <section className="home-banner" aria-label={view.label}>
      <p className="home-banner__label">{view.label}</p>
      <h2 className="home-banner__title font-display">Download the local models to start writing offline.</h2>
      <p className="home-banner__text">
        Tolvane runs chat, narration, and image generation on your computer — no token limits, no internet required.
        {view.missingLine !== null && ` ${view.missingLine}`}
      </p>
      {chips}
      {failures.length > 0 && (
        <ul className="home-banner__failures" role="alert">
          {failures.map((model) => (
            <li key={model.key}>{`${model.label}: ${model.failure}`}</li>
          ))}
        </ul>
      )}
      <div className="home-banner__actions">
        {view.downloading ? (
          <Button disabled>Downloading…</Button>
        ) : (
          <Button onClick={downloadAll}>{`Download all · ${view.sumGb} GB`}</Button>
        )}
        {hasSettingsTab("models") && (
          <Link className="home-link" to={MODELS_LINK}>
            Open Settings → Models
          </Link>
        )}
        {!view.downloading && (
          <Button variant="ghost" onClick={dismiss}>
            Remind me later
          </Button>
        )}
      </div>
    </section>
  );
}
