// The ComfyUI settings in a dialog, for the places outside Settings → Models that open them.
import { Modal } from "../../ui/modal";
import { ComfyUiSettingsPanel } from "./comfy_settings_panel";
import "./comfy.css";

export function ComfyUiSettingsModal({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  return (
    <Modal open={isOpen} onClose={onClose} title="ComfyUI (beta)" size="5xl">
      <p className="comfy-line comfy-muted">Render storyboard shots on your own ComfyUI instance instead of Tolvane Cloud. These settings are app-wide — they apply to every project.</p>
      <ComfyUiSettingsPanel />
    </Modal>
  );
}
