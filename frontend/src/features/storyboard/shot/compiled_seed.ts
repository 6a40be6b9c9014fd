// The compiled plan a shot starts with when the writer switches it to compiled mode: a shot
// with no plan of its own yet is seeded from its freeform framing and its structured bindings.
import type { Asset, PkAssetRow, StoryboardShot, StoryboardShotItem } from "../../../bindings/types";
import { compiledShotJson, defaultCompiledShot, seedCompiledShotFromFreeform, type CompiledShot } from "./compiled_shot";
import { findVersion } from "./shot_bindings";
import type { ShotEdits } from "./shot_edits";

/** Null keeps the plan the shot has, or leaves the default one when seeding would change nothing. */
export function compiledSeed(shot: Pick<StoryboardShot, "promptkitShot">, edits: ShotEdits, items: readonly StoryboardShotItem[], assets: readonly Asset[], pkAssets: readonly PkAssetRow[]): CompiledShot | null {
  const defaultText = compiledShotJson(defaultCompiledShot());
  const needsSeed = shot.promptkitShot.trim() === "" && compiledShotJson(edits.shotPlan) === defaultText;
  if (!needsSeed) return null;
  const structured = (assetId: string | undefined) => assetId !== undefined && pkAssets.some((row) => row.assetId === assetId && row.structured);
  const subject = findVersion(assets, edits.subjectVersionId);
  const location = findVersion(assets, edits.locationVersionId);
  const seeded = seedCompiledShotFromFreeform({
    framing: edits.framing,
    subjectScale: edits.subjectScale,
    cameraHeight: edits.cameraHeight,
    structuredLocationId: structured(location?.asset.id) ? (location?.asset.id ?? null) : null,
    structuredCast: [
      ...(subject !== null && structured(subject.asset.id) ? [{ assetId: subject.asset.id, placement: edits.subjectPlacement, pose: edits.subjectPose }] : []),
      ...items.filter((item) => item.role === "subject" && structured(item.assetId)).map((item) => ({ assetId: item.assetId, placement: item.placement, pose: item.pose })),
    ],
  });
  return compiledShotJson(seeded) === defaultText ? null : seeded;
}
