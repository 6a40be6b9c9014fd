// The pieces the ComfyUI panel and the figure-count card share: a controller opened for as
// long as the panel shows, its error line, and a titled switch row.
import { useEffect, useState, useSyncExternalStore } from "react";
import { Switch } from "../../ui/switch";
import type { PanelStore } from "./panel_store";

/** One controller for the panel's life: opened on mount, disposed on unmount, read as a snapshot. */
export function useOpenedController<C extends PanelStore<object>>(create: () => C): [C, ReturnType<C["getSnapshot"]>] {
  const [controller] = useState(create);
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  useEffect(() => {
    void controller.open();
    return () => controller.dispose();
  }, [controller]);
  return [controller, state as ReturnType<C["getSnapshot"]>];
}

export function PanelError({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <p className="comfy-line comfy-line--error" role="alert">
      {message}
    </p>
  );
}

export function ToggleRow({ title, text, checked, disabled, onChange }: { title: string; text: string; checked: boolean; disabled: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="comfy-toggle">
      <span>
        <span className="comfy-toggle__title">{title}</span>
        <span className="comfy-muted">{text}</span>
      </span>
      <Switch name={title} checked={checked} disabled={disabled} onChange={onChange} />
    </div>
  );
}
