// What the project settings views send for a project whose row says nothing: every key, each at its default.
import type { SaveProjectSettingsInput } from "../../../src/bindings/types";

export const SAVE_INPUT_DEFAULTS: SaveProjectSettingsInput = {
  projectId: "p1",
  description: null,
  genre: null,
  targetWordCount: null,
  projectType: null,
  template: null,
  aiModel: null,
  aiStyle: null,
  enableAutoSuggestions: true,
  enableTts: false,
  enableImageGen: false,
  enableAudioEnhancement: true,
  editorPageWidth: "medium",
  imageDefaultPositive: null,
  imageDefaultNegative: null,
  imageDefaultAspectRatio: null,
  imageDefaultCfgScale: null,
  imageDefaultSteps: null,
  imageDefaultStyle: null,
};
