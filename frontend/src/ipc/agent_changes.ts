// Following the changes an agent makes through the tool bridge ("mcp-data-changed"): a view
// names its project and the slices it shows, and re-fetches when one of them changes.
import type { EventPayloads } from "../bindings/events";
import type { McpDataDomain } from "../bindings/types";
import { listen } from "./native_channel";
import { useNativeEvent } from "./use_native_event";

const EVENT = "mcp-data-changed";
type Change = EventPayloads[typeof EVENT];

/** Which changes a view follows: one project's (null: any project's) slices in `domains`. */
export interface FollowedSlices {
  projectId: string | null;
  domains: readonly McpDataDomain[];
}

export function isFollowed(slices: FollowedSlices, change: Change): boolean {
  return (slices.projectId === null || change.projectId === slices.projectId) && slices.domains.includes(change.domain);
}

/**
 * Calls `onChange` for each followed change until the returned function is called; a
 * registration that resolves after that is released at once. A failed registration is
 * logged under the tag and leaves the view working without live refresh.
 */
export function followAgentChanges(slices: FollowedSlices, tag: string, onChange: (change: Change) => void): () => void {
  let stopped = false;
  let unlisten: (() => void) | null = null;
  listen(EVENT, (change) => {
    if (!stopped && isFollowed(slices, change)) onChange(change);
  }).then(
    (off) => {
      if (stopped) off();
      else unlisten = off;
    },
    (error: unknown) => console.error(`[${tag}] mcpDataChanged registration failed:`, error),
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
}

/** The same for a mounted component; the handler may change between renders. */
export function useAgentChanges(slices: FollowedSlices, tag: string, onChange: (change: Change) => void): void {
  useNativeEvent(EVENT, tag, (change) => {
    if (isFollowed(slices, change)) onChange(change);
  });
}
