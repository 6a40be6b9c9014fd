// "Render on": the switch between the cloud and the user's ComfyUI, with the badge that
// says where the next render goes. Setting ComfyUI up opens its settings in a dialog.
import { useState } from "react";
import { ComfyUiSettingsModal } from "../../comfy/comfy_settings_modal";
import type { RenderEngine } from "./render_engine_service";

export function EngineSwitch({ engine }: { engine: RenderEngine }) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const close = () => {
    setSettingsOpen(false);
    void engine.refresh();
  };
  return (
    <div className="gen-engine">
      <span className="gen-section-heading">Render on</span>
      <div className="gen-chip-row">
        {engine.configured ? (
          <>
            <button
              type="button"
              className={`gen-option${engine.backend === "cloud" ? " gen-option--on" : ""}`}
              aria-pressed={engine.backend === "cloud"}
              title="The render runs on the Tolvane cloud servers."
              onClick={() => void engine.setBackend("cloud")}
            >
              Tolvane Cloud
            </button>
            <button
              type="button"
              className={`gen-option${engine.backend === "comfyui" ? " gen-option--on" : ""}`}
              aria-pressed={engine.backend === "comfyui"}
              title={engine.needsAddress ? "No instance address saved yet — opens ComfyUI settings." : "Render on your own ComfyUI instance."}
              onClick={() => (engine.needsAddress ? setSettingsOpen(true) : void engine.setBackend("comfyui"))}
            >
              Your ComfyUI
            </button>
          </>
        ) : (
          <>
            <span className="gen-option gen-option--on">Tolvane Cloud</span>
            <button type="button" className="gen-link-button" onClick={() => setSettingsOpen(true)}>
              Set up ComfyUI…
            </button>
          </>
        )}
      </div>
      <p className="gen-hint">
        {engine.configured ? "Applies to every project — the same switch as Settings → Models." : "ComfyUI renders on your own machine. Set it up once; it applies to every project."}
      </p>
      <p className="gen-badge" title="Where the next generation renders. Change it in Settings → Models.">
        {engine.badgeLabel}
      </p>
      <ComfyUiSettingsModal isOpen={settingsOpen} onClose={close} />
    </div>
  );
}
