// The "Models" tab: the backends the application reaches over the network.
import { ComfyUiSettingsPanel } from "../comfy/comfy_settings_panel";
import { FigureCountCard } from "../comfy/figure_count_card";
import { RemotePoolsPanel } from "../gpu/remote_pools_panel";
import { ModelEndpointsPanel } from "./model_endpoints_panel";
import { SettingsCard } from "./settings_card";

export function ModelsSettingsPage() {
  return (
    <div className="settings-page">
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
    </div>
  );
}
