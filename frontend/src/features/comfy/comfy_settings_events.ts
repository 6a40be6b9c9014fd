// The notice that the ComfyUI settings or its workflow library changed, so that views
// holding a copy read them again.
const listeners = new Set<() => void>();

/** Joins the listeners; the returned function leaves. */
export function onComfySettingsChanged(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Tells every listener; one that throws is logged and the others still hear it. */
export function notifyComfySettingsChanged(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error("[comfy-settings-events] listener failed", error);
    }
  }
}
