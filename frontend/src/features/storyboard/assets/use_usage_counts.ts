// The Library's usage counts follow the shot store; a change that leaves every count as it
// was keeps the previous map, so the cards do not render again for nothing.
import { useRef } from "react";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardShots } from "../shots_service";
import { sameCounts, usageCounts, type UsageCounts } from "./view_assets";

export function useUsageCounts(): UsageCounts {
  const shots = useServiceSnapshot(storyboardShots);
  const last = useRef<{ source: typeof shots; counts: UsageCounts } | null>(null);
  if (last.current?.source !== shots) {
    const counts = usageCounts([...shots.shotsByFilePath.values()].flat(), shots.itemsByShotId);
    last.current = { source: shots, counts: last.current !== null && sameCounts(last.current.counts, counts) ? last.current.counts : counts };
  }
  return last.current.counts;
}
