import { describe, expect, it } from "vitest";
import type { PkAssetRow } from "../../../../src/bindings/types";
import { compiledSeed } from "../../../../src/features/storyboard/shot/compiled_seed";
import { compiledShotJson, defaultCompiledShot } from "../../../../src/features/storyboard/shot/compiled_shot";
import { editsOf } from "../../../../src/features/storyboard/shot/shot_edits";
import { asset, shot, shotItem } from "../fixtures";

const assets = [asset("elara", "character"), asset("bram", "character"), asset("crypt", "location")];
const structured = (...ids: string[]): PkAssetRow[] => ids.map((assetId) => ({ assetId, name: assetId, assetType: "character", structured: true }));
const bound = shot("s1", "p1", "p1", { framing: "close", subjectAssetVersionId: "elara-v", locationAssetVersionId: "crypt-v" });
const items = [shotItem("i1", "bram", "subject", { pose: "kneels" }), shotItem("i2", "elara", "item")];

describe("the compiled plan a shot switches to", () => {
  it("is seeded from the freeform framing and the structured bindings", () => {
    const seeded = compiledSeed(bound, editsOf(bound), items, assets, structured("elara", "bram", "crypt"));
    expect(seeded?.framing).toBe("close_two_shot");
    expect(seeded?.location_id).toBe("crypt");
    expect(seeded?.cast.map((member) => [member.character_id, member.pose])).toEqual([
      ["elara", null],
      ["bram", "kneels"],
    ]);
  });

  it("leaves out bindings the library has no structured entry for", () => {
    const seeded = compiledSeed(bound, editsOf(bound), items, assets, structured("bram"));
    expect(seeded?.location_id).toBe("");
    expect(seeded?.cast.map((member) => member.character_id)).toEqual(["bram"]);
  });

  it.each([
    ["a stored plan of its own", shot("s1", "p1", "p1", { framing: "close", subjectAssetVersionId: "elara-v", promptkitShot: compiledShotJson({ ...defaultCompiledShot(), beat: "kept" }) })],
    ["nothing the default plan lacks", shot("s1", "p1", "p1", { framing: "none" })],
  ])("is none for a shot with %s", (_name, stored) => {
    expect(compiledSeed(stored, editsOf(stored), [], assets, structured("elara"))).toBeNull();
  });
});
