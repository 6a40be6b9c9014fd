// Views with unsaved work register a flush here, so quitting can save everything first,
// and say whether anything is still unsaved once the flush is over.
type Flush = () => Promise<void> | void;
type Unsaved = () => boolean;

interface Entry {
  flush: Flush;
  unsaved: Unsaved;
}

const registry = new Map<string, Entry>();

/** Returns an unregister function that removes the entry only while it still holds this flush. */
export function registerPendingSave(key: string, flush: Flush, unsaved: Unsaved = () => false): () => void {
  const entry = { flush, unsaved };
  registry.set(key, entry);
  return () => {
    if (registry.get(key) === entry) registry.delete(key);
  };
}

/** Runs every flush at once and waits at most `timeout` ms for all of them. Answers the keys
 *  whose work is still unsaved: a flush that failed, did not finish in time, or left edits. */
export async function flushPendingSaves(timeout = 2000): Promise<string[]> {
  const failed = new Set<string>();
  const pending = new Set(registry.keys());
  const entries = [...registry];
  const flushes = entries.map(async ([key, entry]) => {
    try {
      await entry.flush();
    } catch (error) {
      console.error(`[pending-saves] Flush failed: ${key}`, error);
      failed.add(key);
    }
    pending.delete(key);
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
  return entries.filter(([key, entry]) => failed.has(key) || pending.has(key) || entry.unsaved()).map(([key]) => key);
}
