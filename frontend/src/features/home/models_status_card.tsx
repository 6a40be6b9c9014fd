import { useEffect, useState } from "react";
import { Link } from "react-router-dom";
import { comfyGetSettings, listModelProviders } from "../../bindings/commands";
import type { ComfySettings, ModelProviderPublic } from "../../bindings/types";
import { hasSettingsTab } from "../settings/settings_tabs";
import { statusRows } from "./model_summary";
import { useLocalModels } from "./use_local_models";

/** The model backends at a glance; unreadable provider and ComfyUI settings just show less. */
export function ModelsStatusCard() {
  const models = useLocalModels();
  const [providers, setProviders] = useState<ModelProviderPublic[]>([]);
  const [comfy, setComfy] = useState<ComfySettings | null>(null);

  useEffect(() => {
    let live = true;
    void listModelProviders()
      .then((answer) => {
        if (live && answer.status === "ok") setProviders(answer.data);
      })
      .catch(() => {});
    void comfyGetSettings()
      .then((answer) => {
        if (live && answer.status === "ok") setComfy(answer.data);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  // No remote GPU pool is watched in this build, so none can be down.
  const rows = statusRows(models, providers, comfy, false);
  return (
    <section className="home-card home-models" aria-label="Models">
      <header className="home-card__head">
        <h2 className="home-card__title">Models</h2>
        {hasSettingsTab("models") && (
          <Link className="home-link" to="/settings?tab=models">
            Manage →
          </Link>
        )}
      </header>
      <ul className="home-models__rows">
        {rows.map((row) => (
          <li key={row.label} className="home-models__row">
            {row.dot !== null && <span className={`home-dot home-dot--${row.dot}`} aria-hidden="true" />}
            <span className="home-models__label">{row.label}</span>
            <span className="home-models__detail">{row.detail}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
