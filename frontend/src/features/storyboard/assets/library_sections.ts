// How the Library files assets under sections, moves sections, remembers which are
// collapsed, and what an empty section says.
import type { AssetCategory } from "../../../bindings/types";
import type { ViewAsset } from "./view_assets";

type Section = Pick<AssetCategory, "id" | "baseKind" | "label">;

/** Section id to its listed assets, one entry per section in section order. */
export function groupBySection<A extends Pick<ViewAsset, "type" | "categoryId">>(sections: readonly Section[], assets: readonly A[]): Map<string, A[]> {
  const groups = new Map<string, A[]>(sections.map((section) => [section.id, []]));
  for (const asset of assets) {
    if (asset.type === "style") continue;
    const own = asset.categoryId === null ? undefined : groups.get(asset.categoryId);
    const target = own ?? groups.get(sections.find((section) => section.baseKind === asset.type)?.id ?? "");
    target?.push(asset);
  }
  return groups;
}

/** The section ids after moving one up or down, or null when it cannot move that way. */
export function movedSectionIds(sections: readonly Pick<AssetCategory, "id">[], id: string, direction: "up" | "down"): string[] | null {
  const index = sections.findIndex((section) => section.id === id);
  const other = direction === "up" ? index - 1 : index + 1;
  if (index < 0 || other < 0 || other >= sections.length) return null;
  const ids = sections.map((section) => section.id);
  [ids[index], ids[other]] = [ids[other] as string, ids[index] as string];
  return ids;
}

export const collapsedKey = (projectId: string): string => `storyboard:lib:collapsed:${projectId}`;

export function readCollapsed(storage: Pick<Storage, "getItem">, projectId: string): Record<string, boolean> {
  try {
    const value: unknown = JSON.parse(storage.getItem(collapsedKey(projectId)) ?? "{}");
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, boolean] => typeof entry[1] === "boolean"));
  } catch {
    return {};
  }
}

export function writeCollapsed(storage: Pick<Storage, "setItem">, projectId: string, collapsed: Record<string, boolean>): void {
  storage.setItem(collapsedKey(projectId), JSON.stringify(collapsed));
}

export interface EmptySectionText {
  description: string;
  hint: string;
}

const SHOTS_HINT = "You'll attach these to shots in Shots.";

export function emptySectionText(section: Section): EmptySectionText {
  switch (section.baseKind) {
    case "style":
      return { description: "The first image. Set the tone here before any shot.", hint: "Renders from the style bible, so what you fine-tune here carries into every sheet and shot." };
    case "character":
      return { description: "The people and creatures of your story — the faces that must stay on-model in every shot.", hint: SHOTS_HINT };
    case "location":
      return { description: "The places your scenes happen in — rooms, streets, landscapes that recur.", hint: SHOTS_HINT };
    case "item":
      return { description: "Props, weapons, macguffins — anything in the scene that isn't the subject or location.", hint: SHOTS_HINT };
    default:
      return { description: `Reusable references you file under ${section.label} — anything that should look the same across shots.`, hint: SHOTS_HINT };
  }
}
