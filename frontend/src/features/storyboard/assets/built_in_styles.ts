// The styles every project has without creating them: the shot workspace's style choice
// and the style bible's starting points read them, and the asset list shows each as a
// one-version asset of type "style" that can be opened but not deleted or versioned.
export interface BuiltInStyle {
  id: string;
  versionId: string;
  name: string;
  description: string;
  promptPrefix: string;
  promptSuffix: string;
  source: string;
  addedAt: string;
}

const PREFIX = "cinematic concept art, end-credits production painting for film, digital painting over a tonal underpainting with hard drawn ink linework laid on top";

export const BUILT_IN_STYLES: readonly BuiltInStyle[] = [
  {
    id: "a_cinematic_neutral",
    versionId: "av_cinematic_neutral_v1",
    name: "Cinematic concept art",
    description: "Painterly film concept plate: tonal underpainting under drawn ink linework, palette left to the scene.",
    promptPrefix: PREFIX,
    promptSuffix:
      "modelled rounded volumes with light wrapping around every form, soft bounce light inside the shadows, dust haze thickening with distance, hard drawn line laid over the paint along every structural edge, the line broken and skipping where the light hits, no line at all in open sky or empty ground, coarse canvas tooth and speckled grain over the whole frame",
    source: "Curated",
    addedAt: "2026-08-16T00:00:00Z",
  },
  {
    id: "a_cinematic_concept",
    versionId: "av_cinematic_concept_v1",
    name: "Cinematic concept art (warm)",
    description: "Painterly film concept plate: tonal underpainting under drawn ink linework, warm ochre grade, no blue.",
    promptPrefix: PREFIX,
    promptSuffix:
      "sun-bleached high-key light, no sun disc, no bloom, bleached ivory-amber sky, single ochre hue family, zero blue anywhere, warm sepia-black darks, modelled rounded volumes with light wrapping around every form, warm bounce light inside the shadows, dust haze thickening with distance, hard warm-black drawn line laid over the paint along every structural edge, the line broken and skipping where the light hits, no line at all in open sky or empty ground, coarse canvas tooth and speckled grain over the whole frame",
    source: "Curated",
    addedAt: "2026-07-26T00:00:00Z",
  },
];

export function isBuiltInStyleId(assetId: string): boolean {
  return BUILT_IN_STYLES.some((style) => style.id === assetId);
}
