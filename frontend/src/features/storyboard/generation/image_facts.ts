// The facts shown under a rendered image, gathered from a reference image or a shot
// generation, and the short forms the chips print them in.
import type { AssetReferenceImage, StoryboardShotGeneration } from "../../../bindings/types";

export interface LoraFact {
  name: string;
  strength: number | null;
}

export interface ImageFacts {
  prompt: string | null;
  negativePrompt: string | null;
  seed: number | null;
  width: number | null;
  height: number | null;
  fileSize: number | null;
  backend: string | null;
  workflowId: string | null;
  renderedAt: string | null;
  sourceStrength: number | null;
  uploaded: boolean;
  loras: LoraFact[];
  /** Null for reference images, which do not record one. */
  referenceCount: number | null;
}

const text = (value: string | null | undefined): string | null => (value === null || value === undefined || value.trim() === "" ? null : value);
const finite = (value: number | null | undefined): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

function lora(name: string | null | undefined, strength: number | null | undefined): LoraFact[] {
  const shown = text(name);
  return shown === null ? [] : [{ name: shown, strength: finite(strength) }];
}

export function referenceImageFacts(image: AssetReferenceImage): ImageFacts {
  const uploaded = image.uploadedByUser;
  return {
    prompt: uploaded ? null : text(image.promptUsed),
    negativePrompt: uploaded ? null : text(image.negativePromptUsed),
    seed: finite(image.seedUsed),
    width: finite(image.width),
    height: finite(image.height),
    fileSize: finite(image.fileSize),
    backend: text(image.backend),
    workflowId: text(image.workflowId),
    renderedAt: text(image.renderedAt),
    sourceStrength: finite(image.sourceStrength),
    uploaded,
    loras: [...lora(image.styleLora, image.styleLoraStrength), ...lora(image.subjectLora, image.subjectLoraStrength)],
    referenceCount: null,
  };
}

export function generationFacts(generation: StoryboardShotGeneration): ImageFacts {
  return {
    prompt: text(generation.promptUsed),
    negativePrompt: text(generation.negativePromptUsed),
    seed: finite(generation.seedUsed),
    width: finite(generation.width),
    height: finite(generation.height),
    fileSize: finite(generation.fileSize),
    backend: text(generation.backend),
    workflowId: text(generation.workflowId),
    renderedAt: text(generation.renderedAt),
    sourceStrength: finite(generation.sourceStrength),
    uploaded: false,
    loras: lora(generation.styleLora, generation.styleLoraStrength),
    referenceCount: finite(generation.refsUsed),
  };
}

export function fileSizeText(bytes: number): string {
  const kib = 1024;
  if (bytes < kib) return `${bytes} B`;
  if (bytes < kib ** 2) return `${Math.round(bytes / kib)} KB`;
  if (bytes < kib ** 3) return `${(bytes / kib ** 2).toFixed(1)} MB`;
  return `${(bytes / kib ** 3).toFixed(1)} GB`;
}

/** A strength as a person reads it: at most two decimals, so a stored 0.7 is not 0.699999988079071. */
export function strengthText(value: number): string {
  return String(Math.round(value * 100) / 100);
}

/** How long ago a render was, against the given time; older than a week is its local date. */
export function renderedAge(renderedAt: Date, now: Date): string {
  const minutes = Math.floor((now.getTime() - renderedAt.getTime()) / 60_000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} hr ago`;
  const days = Math.floor(hours / 24);
  if (days <= 7) return days === 1 ? "1 day ago" : `${days} days ago`;
  return renderedAt.toLocaleDateString();
}

/** A workflow id for a title: long ids keep their last 27 characters. */
export function shortWorkflowId(id: string): string {
  return id.length > 28 ? `…${id.slice(-27)}` : id;
}

export function referenceCountText(count: number): string {
  return count === 0 ? "text-to-image" : `${count} ${count === 1 ? "ref" : "refs"}`;
}

export function referenceCountTitle(count: number): string {
  return count === 0 ? "Text-to-image — no reference images were used" : `${count} reference ${count === 1 ? "image" : "images"} were passed to the pipeline`;
}
