// The rules of the "Create a workflow" form: which files it proposes, the name it
// suggests, what blocks it, and the request it sends.
import type { ComfyCreateWorkflowInput, ComfyInstalledModels } from "../../bindings/types";
import { familyLabel } from "./workflow_rows";

export type CreateFamily = "flux2" | "sdxl";
export const CREATE_FAMILIES: readonly CreateFamily[] = ["flux2", "sdxl"];
export const MAX_ITEM_SLOTS = 3;

export interface CreateChoices {
  family: CreateFamily;
  unetName: string;
  clipName: string;
  vaeName: string;
  /** Empty for no speed LoRA. */
  loraName: string;
  ckptName: string;
  subject: boolean;
  location: boolean;
  items: number;
}

const firstContaining = (names: readonly string[], needle: string): string | undefined =>
  names.find((name) => name.toLowerCase().includes(needle));

/** The files a fresh form proposes for what the instance has installed. */
export function defaultChoices(models: ComfyInstalledModels): CreateChoices {
  const flux = (names: readonly string[]) => firstContaining(names, "flux2") ?? names[0] ?? "";
  return {
    family: "flux2",
    unetName: flux(models.diffusionModels),
    clipName: flux(models.textEncoders),
    vaeName: flux(models.vaes),
    loraName: firstContaining(models.loras, "turbo") ?? "",
    ckptName: firstContaining(models.checkpoints, "sdxl") ?? models.checkpoints[0] ?? "",
    subject: false,
    location: false,
    items: 0,
  };
}

/** The reference slots the workflow declares; location and items exist only for FLUX.2. */
export function refSlots(choices: CreateChoices): string[] {
  const slots: string[] = [];
  if (choices.subject) slots.push("subject");
  if (choices.family !== "flux2") return slots;
  if (choices.location) slots.push("location");
  for (let item = 1; item <= choices.items; item += 1) slots.push(`item:${item}`);
  return slots;
}

/** The name proposed until the user edits it. */
export function suggestedName(choices: CreateChoices): string {
  const label = familyLabel(choices.family);
  const parts: string[] = [];
  if (choices.subject) parts.push("subject");
  if (choices.family === "flux2") {
    if (choices.location) parts.push("location");
    if (choices.items > 0) parts.push(`${choices.items} ${choices.items === 1 ? "item" : "items"}`);
  }
  return parts.length === 0 ? `${label} — text to image` : `${label} — ${parts.join(" + ")}`;
}

/** Why the chosen family cannot be built from what is installed; empty when it can. */
export function blockingMessages(family: CreateFamily, models: ComfyInstalledModels): string[] {
  if (family === "sdxl") {
    return models.checkpoints.length === 0
      ? ["No checkpoints are installed on this instance (models/checkpoints is empty), so there is nothing to build an SDXL workflow from."]
      : [];
  }
  const messages: string[] = [];
  if (models.diffusionModels.length === 0) {
    messages.push(
      "No diffusion models are installed on this instance (models/diffusion_models is empty), so there is nothing to build a FLUX.2 workflow from.",
    );
  }
  if (models.textEncoders.length === 0) {
    messages.push("No text encoders are installed on this instance (models/text_encoders is empty). FLUX.2 needs one.");
  }
  if (models.vaes.length === 0) messages.push("No VAE is installed on this instance (models/vae is empty). FLUX.2 needs one.");
  return messages;
}

export function createInput(name: string, choices: CreateChoices): ComfyCreateWorkflowInput {
  const flux = choices.family === "flux2";
  return {
    name: name.trim(),
    family: choices.family,
    unetName: flux ? choices.unetName : null,
    clipName: flux ? choices.clipName : null,
    vaeName: flux ? choices.vaeName : null,
    turboLoraName: flux && choices.loraName !== "" ? choices.loraName : null,
    ckptName: flux ? null : choices.ckptName,
    refSlots: refSlots(choices),
  };
}

/** The installed models as read, a failed command counting as a failed read. */
export function failedRead(error: string): ComfyInstalledModels {
  return { ok: false, error, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [] };
}
