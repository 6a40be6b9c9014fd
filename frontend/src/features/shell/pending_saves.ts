// Views with unsaved work register a flush here, so quitting can save everything first.
type Flush = () => Promise<void> | void;

const registry = new Map<string, Flush>();

/** Returns an unregister function that removes the entry only while it still holds this flush. */
export function registerPendingSave(key: string, flush: Flush): () => void {
  registry.set(key, flush);
  return () => {
    if (registry.get(key) === flush) registry.delete(key);
  };
}

/** Runs every flush at once and waits at most `timeout` ms for all of them. */
export async function flushPendingSaves(timeout = 2000): Promise<void> {
  const flushes = [...registry].map(async ([key, flush]) => {
    try {
      await flush();
    } catch (error) {
      console.error(`[pending-saves] Flush failed: ${key}`, error);
    }
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timedOut = new Promise<"timeout">((resolve) => {
    timer = setTimeout(() => resolve("timeout"), timeout);
  });
  const outcome = await Promise.race([Promise.all(flushes), timedOut]);
  clearTimeout(timer);
  if (outcome === "timeout") {
    console.warn(`[pending-saves] Flush-all timed out after ${timeout}ms; proceeding without it`);
  }
}
