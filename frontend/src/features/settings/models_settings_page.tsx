// The "Models" tab: the models on this machine ("Local") and the backends reached over the
// network ("Remote"). A link may pick the arm with "?arm="; the choice is remembered.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useSearchParams } from "react-router-dom";
import { ComfyUiSettingsPanel } from "../comfy/comfy_settings_panel";
import { FigureCountCard } from "../comfy/figure_count_card";
import { RemotePoolsPanel } from "../gpu/remote_pools_panel";
import { LocalModelsPanel } from "./local_models_panel";
import { ModelEndpointsPanel } from "./model_endpoints_panel";
import { ARM_LABELS, armAfterKey, initialArm, MODELS_ARMS, storeArm, type ModelsArm } from "./models_arm";
import { SettingsCard } from "./settings_card";

function RemoteModels() {
  return (
    <>
      <p className="settings-text">
        Backends Tolvane reaches over the network — your own chat endpoints, a ComfyUI instance on this machine or the LAN, and the GPU hosts
        it coordinates with.
      </p>
      <SettingsCard title="Custom model endpoints" description="Point chat at your own OpenAI-compatible server — vLLM, Ollama, or a hosted API.">
        <ModelEndpointsPanel />
      </SettingsCard>
      <SettingsCard title="ComfyUI (beta)" description="Render storyboard shots on your own ComfyUI instance instead of Tolvane Cloud.">
        <ComfyUiSettingsPanel />
      </SettingsCard>
      <SettingsCard
        title="Figure-count check"
        description="Counts the people in each wide storyboard draft and re-rolls with a new seed when the count does not match the cast, up to 2 retries. Renders are never blocked — if the check cannot run, the draft is kept."
      >
        <FigureCountCard />
      </SettingsCard>
      <RemotePoolsPanel />
    </>
  );
}

const tabId = (arm: ModelsArm) => `models-arm-tab-${arm}`;
const panelId = (arm: ModelsArm) => `models-arm-panel-${arm}`;

export function ModelsSettingsPage() {
  const [params, setParams] = useSearchParams();
  const [arm, setArm] = useState(() => initialArm(params.get("arm")));
  const tabs = useRef(new Map<ModelsArm, HTMLButtonElement>());

  useEffect(() => storeArm(arm), [arm]);

  // The query has done its job once read; dropping it keeps a reload on the remembered arm.
  useEffect(() => {
    if (!params.has("arm")) return;
    setParams(
      (current) => {
        const next = new URLSearchParams(current);
        next.delete("arm");
        return next;
      },
      { replace: true },
    );
  }, [params, setParams]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = armAfterKey(arm, event.key);
    if (next === null) return;
    event.preventDefault();
    setArm(next);
    tabs.current.get(next)?.focus();
  };

  return (
    <div className="settings-page">
      <div className="models-arms" role="tablist" aria-label="Model location" onKeyDown={onKeyDown}>
        {MODELS_ARMS.map((entry) => (
          <button
            key={entry}
            ref={(element) => {
              if (element === null) tabs.current.delete(entry);
              else tabs.current.set(entry, element);
            }}
            type="button"
            role="tab"
            id={tabId(entry)}
            className={`models-arms__tab${entry === arm ? " models-arms__tab--active" : ""}`}
            aria-selected={entry === arm}
            aria-controls={panelId(entry)}
            tabIndex={entry === arm ? 0 : -1}
            onClick={() => setArm(entry)}
          >
            {ARM_LABELS[entry]}
          </button>
        ))}
      </div>
      <div className="settings-page" role="tabpanel" id={panelId(arm)} aria-labelledby={tabId(arm)}>
        {arm === "local" ? <LocalModelsPanel /> : <RemoteModels />}
      </div>
    </div>
  );
}
