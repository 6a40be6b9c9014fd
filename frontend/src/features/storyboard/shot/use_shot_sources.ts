// What a shot composes from, read from the stores: its items, and the project's structured
// library rows that compiled shots and ComfyUI renders bind to.
import { useEffect, useState, useSyncExternalStore } from "react";
import { promptkitListAssets } from "../../../bindings/commands";
import type { PkAssetRow, StoryboardShotItem } from "../../../bindings/types";
import { storyboardShots } from "../shots_service";

const NO_ITEMS: readonly StoryboardShotItem[] = [];

export function usePkAssets(projectId: string, wanted: boolean): readonly PkAssetRow[] {
  const [pkAssets, setPkAssets] = useState<readonly PkAssetRow[]>([]);
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    void promptkitListAssets(projectId).then((result) => {
      if (!current) return;
      if (result.status === "ok") setPkAssets(result.data);
      else console.error("[ShotWorkspace] promptkit_list_assets failed:", result.error);
    });
    return () => {
      current = false;
    };
  }, [projectId, wanted]);
  return pkAssets;
}

export function useShotItems(shotId: string): readonly StoryboardShotItem[] {
  // The store answers a fresh empty list for a shot without items; one constant keeps the snapshot stable.
  const readItems = () => storyboardShots.getSnapshot().itemsByShotId.get(shotId) ?? NO_ITEMS;
  const items = useSyncExternalStore(storyboardShots.subscribe, readItems, readItems);
  useEffect(() => {
    if (shotId !== "") void storyboardShots.listItemsForShot(shotId);
  }, [shotId]);
  return items;
}
