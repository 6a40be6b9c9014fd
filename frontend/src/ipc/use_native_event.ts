import { useEffect, useRef } from "react";
import type { EventName, EventPayloads } from "../bindings/events";
import { logFailure } from "./failure_log";
import { listen } from "./native_channel";

/**
 * Follows a native event while the component is mounted. When the component unmounts
 * before the subscription resolves, the unlisten runs as soon as it arrives, so no
 * listener outlives its view. A failed subscription is logged under the tag, in the
 * program's log too.
 */
export function useNativeEvent<K extends EventName>(name: K, tag: string, handler: (payload: EventPayloads[K]) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let gone = false;
    let unlisten: (() => void) | null = null;
    listen(name, (payload) => latest.current(payload)).then(
      (off) => {
        if (gone) off();
        else unlisten = off;
      },
      (error: unknown) => logFailure(`[${tag}] failed to listen to ${name}:`, error),
    );
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [name, tag]);
}
