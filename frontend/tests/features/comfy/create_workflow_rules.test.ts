import { describe, expect, it } from "vitest";
import {
  blockingMessages,
  createInput,
  defaultChoices,
  refSlots,
  suggestedName,
  type CreateChoices,
} from "../../../src/features/comfy/create_workflow_rules";
import { installed } from "./fixtures";

const INSTANCE = installed({
  checkpoints: ["dreamshaper.safetensors", "SDXL_base.safetensors"],
  diffusionModels: ["wan.safetensors", "FLUX2-dev.safetensors"],
  textEncoders: ["t5xxl.safetensors"],
  vaes: ["ae.safetensors", "flux2-vae.safetensors"],
  loras: ["style.safetensors", "flux2-Turbo.safetensors"],
});

const choices = (fields: Partial<CreateChoices> = {}): CreateChoices => ({ ...defaultChoices(INSTANCE), ...fields });

describe("the create form", () => {
  it("proposes the FLUX.2 files, the turbo LoRA and the SDXL checkpoint, else the first", () => {
    expect(defaultChoices(INSTANCE)).toEqual({
      family: "flux2",
      unetName: "FLUX2-dev.safetensors",
      clipName: "t5xxl.safetensors",
      vaeName: "flux2-vae.safetensors",
      loraName: "flux2-Turbo.safetensors",
      ckptName: "SDXL_base.safetensors",
      subject: false,
      location: false,
      items: 0,
    });
    const plain = defaultChoices(installed({ checkpoints: ["a.ckpt"], loras: ["style.safetensors"] }));
    expect([plain.unetName, plain.loraName, plain.ckptName]).toEqual(["", "", "a.ckpt"]);
  });

  it.each<[string, Partial<CreateChoices>, string, string[]]>([
    ["nothing declared", {}, "FLUX.2 — text to image", []],
    ["subject and two items", { subject: true, items: 2 }, "FLUX.2 — subject + 2 items", ["subject", "item:1", "item:2"]],
    ["everything", { subject: true, location: true, items: 1 }, "FLUX.2 — subject + location + 1 item", ["subject", "location", "item:1"]],
    ["SDXL keeps only the subject", { family: "sdxl", subject: true, location: true, items: 3 }, "SDXL — subject", ["subject"]],
    ["SDXL without slots", { family: "sdxl", location: true }, "SDXL — text to image", []],
  ])("%s", (_case, fields, name, slots) => {
    expect(suggestedName(choices(fields))).toBe(name);
    expect(refSlots(choices(fields))).toEqual(slots);
  });

  it("sends the loaders of the chosen family only", () => {
    expect(createInput("  Mine  ", choices({ subject: true }))).toEqual({
      name: "Mine",
      family: "flux2",
      unetName: "FLUX2-dev.safetensors",
      clipName: "t5xxl.safetensors",
      vaeName: "flux2-vae.safetensors",
      turboLoraName: "flux2-Turbo.safetensors",
      ckptName: null,
      refSlots: ["subject"],
    });
    expect(createInput("Fast", choices({ loraName: "" })).turboLoraName).toBeNull();
    expect(createInput("Sd", choices({ family: "sdxl" }))).toEqual({
      name: "Sd",
      family: "sdxl",
      unetName: null,
      clipName: null,
      vaeName: null,
      turboLoraName: null,
      ckptName: "SDXL_base.safetensors",
      refSlots: [],
    });
  });

  it("blocks a family the instance lacks the files for", () => {
    const fluxOnly = installed({ diffusionModels: ["f.safetensors"], textEncoders: ["t.safetensors"], vaes: ["v.safetensors"] });
    expect(blockingMessages("sdxl", fluxOnly)).toEqual([
      "No checkpoints are installed on this instance (models/checkpoints is empty), so there is nothing to build an SDXL workflow from.",
    ]);
    expect(blockingMessages("flux2", fluxOnly)).toEqual([]);
    expect(blockingMessages("flux2", installed({ checkpoints: ["c.safetensors"] }))).toEqual([
      "No diffusion models are installed on this instance (models/diffusion_models is empty), so there is nothing to build a FLUX.2 workflow from.",
      "No text encoders are installed on this instance (models/text_encoders is empty). FLUX.2 needs one.",
      "No VAE is installed on this instance (models/vae is empty). FLUX.2 needs one.",
    ]);
  });
});
