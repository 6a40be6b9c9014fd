// The freeform prompt of a stored shot, assembled the way the shot workspace assembles
// it from its edit copy: style, framing, figures, location, props and notes.
import type { Asset, StoryboardShot, StoryboardShotItem } from "../../../bindings/types";
import { BUILT_IN_STYLES } from "../assets/built_in_styles";
import { assetPhrase, freeformPrompt } from "../shot/freeform_prompt";
import { PLACEMENTS, readChoice } from "../shot/freeform_vocabulary";
import { editsOf } from "../shot/shot_edits";
import { findVersion } from "../shot/shot_bindings";

export function storedShotPrompt(shot: StoryboardShot, items: readonly StoryboardShotItem[], assets: readonly Asset[]): string {
  const edits = editsOf(shot);
  const subject = findVersion(assets, edits.subjectVersionId);
  const location = findVersion(assets, edits.locationVersionId);
  const phraseOf = (item: StoryboardShotItem) => {
    const found = findVersion(assets, item.assetVersionId);
    return found === null ? null : assetPhrase(found.version);
  };
  return freeformPrompt({
    style: BUILT_IN_STYLES.find((candidate) => candidate.id === edits.styleId) ?? null,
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
