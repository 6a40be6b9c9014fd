import { useSyncExternalStore } from "react";

interface Store<Snapshot> {
  subscribe: (handler: () => void) => () => void;
  getSnapshot: () => Snapshot;
}

/** Renders from a service's snapshot and follows its changes. */
export function useServiceSnapshot<Snapshot>(store: Store<Snapshot>): Snapshot {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
