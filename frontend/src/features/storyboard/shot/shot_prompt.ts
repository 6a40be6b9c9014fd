// A shot's freeform prompt from its edits and its items: style, framing, figures, location,
// props and notes. The shot workspace passes its edit copy, the video workspace a stored shot's.
import type { Asset, StoryboardShotItem } from "../../../bindings/types";
import { BUILT_IN_STYLES } from "../assets/built_in_styles";
import { assetPhrase, freeformPrompt } from "./freeform_prompt";
import { PLACEMENTS, readChoice } from "./freeform_vocabulary";
import type { ShotEdits } from "./shot_edits";
import { findVersion } from "./shot_bindings";

/** `withStyle` false leaves the style out, for an engine that cannot take one. */
export function shotPrompt(edits: ShotEdits, items: readonly StoryboardShotItem[], assets: readonly Asset[], withStyle: boolean): string {
  const subject = findVersion(assets, edits.subjectVersionId);
  const location = findVersion(assets, edits.locationVersionId);
  const phraseOf = (item: StoryboardShotItem) => {
    const found = findVersion(assets, item.assetVersionId);
    return found === null ? null : assetPhrase(found.version);
  };
  return freeformPrompt({
    style: withStyle ? (BUILT_IN_STYLES.find((candidate) => candidate.id === edits.styleId) ?? null) : null,
    framing: edits.framing,
    cameraHeight: edits.cameraHeight,
    subjectScale: edits.subjectScale,
    beat: edits.beatDescription,
    figures: [
      ...(subject === null ? [] : [{ phrase: assetPhrase(subject.version), pose: edits.subjectPose, placement: edits.subjectPlacement }]),
      ...items
        .filter((item) => item.role === "subject")
        .flatMap((item) => {
          const phrase = phraseOf(item);
          return phrase === null ? [] : [{ phrase, pose: item.pose, placement: readChoice(PLACEMENTS, item.placement) }];
        }),
    ],
    location: location === null ? null : assetPhrase(location.version),
    props: items.filter((item) => item.role !== "subject").flatMap((item) => phraseOf(item) ?? []),
    notes: edits.promptText,
  });
}
