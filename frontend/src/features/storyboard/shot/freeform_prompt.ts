// The prompt a freeform shot sends: camera words, the beat, who stands where, the place,
// the props and the notes, wrapped in the chosen style's language.
import type { AssetVersion } from "../../../bindings/types";
import type { BuiltInStyle } from "../assets/built_in_styles";
import { cameraHeightPhrase, framingPhrase, placementPhrase, scalePhrase, type CameraHeight, type Framing, type Placement, type SubjectScale } from "./freeform_vocabulary";

/** How a bound version is named in a prompt: its shot prompt, else its name. */
export function assetPhrase(version: Pick<AssetVersion, "shotPrompt" | "name">): string {
  const prompt = version.shotPrompt.trim();
  return prompt !== "" ? prompt : version.name;
}

export interface FigureInPrompt {
  phrase: string;
  pose: string;
  placement: Placement;
}

export interface FreeformShot {
  style: Pick<BuiltInStyle, "promptPrefix" | "promptSuffix"> | null;
  framing: Framing;
  cameraHeight: CameraHeight;
  subjectScale: SubjectScale;
  beat: string;
  /** The bound subject first, then the further characters. */
  figures: readonly FigureInPrompt[];
  location: string | null;
  props: readonly string[];
  notes: string;
}

const joined = (parts: readonly string[], separator: string): string => parts.filter((part) => part !== "").join(separator);

export function figurePhrase(figure: FigureInPrompt): string {
  return joined([figure.phrase, figure.pose.trim(), placementPhrase(figure.placement)], " ");
}

export function freeformPrompt(shot: FreeformShot): string {
  const figures = shot.figures.map(figurePhrase).filter((phrase) => phrase !== "");
  return joined(
    [
      shot.style?.promptPrefix.trim() ?? "",
      framingPhrase(shot.framing),
      cameraHeightPhrase(shot.cameraHeight),
      scalePhrase(shot.subjectScale, figures.length),
      shot.beat.trim(),
      figures.join(", "),
      shot.location === null || shot.location === "" ? "" : `at ${shot.location}`,
      shot.props.length === 0 ? "" : `with ${shot.props.join(", ")}`,
      shot.notes.trim(),
      shot.style?.promptSuffix.trim() ?? "",
    ],
    ", ",
  );
}
