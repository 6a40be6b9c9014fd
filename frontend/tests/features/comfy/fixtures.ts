// Small builders of ComfyUI records: each test states only the fields it is about.
import type {
  ComfyConnectionInfo,
  ComfyGpuInfo,
  ComfyInstalledModels,
  ComfySettings,
  ComfyWorkflowInfo,
  FreeResult,
} from "../../../src/bindings/types";

export function settings(fields: Partial<ComfySettings> = {}): ComfySettings {
  return {
    enabled: true,
    baseUrl: "http://10.0.0.5:8188",
    defaultWorkflowId: null,
    defaultVideoWorkflowId: null,
    workflowOverrides: {},
    figcountEnabled: false,
    coordinateGpu: false,
    minFreeBeforeRenderMb: null,
    ...fields,
  };
}

export function workflow(id: string, fields: Partial<ComfyWorkflowInfo> = {}): ComfyWorkflowInfo {
  return {
    id,
    name: `Flow ${id}`,
    sha256: "0123456789abcdef0123456789abcdef",
    createdAt: "2025-01-01T00:00:00Z",
    warnings: [],
    bindings: { hasPositive: true, hasNegative: false, paramsNodes: 1, refSlots: [], hasOutputTag: true },
    builtin: false,
    profile: { family: "flux2", draftSteps: 8, finalSteps: 28, verified: false },
    ...fields,
  };
}

export function connection(fields: Partial<ComfyConnectionInfo> = {}): ComfyConnectionInfo {
  return {
    ok: true,
    version: null,
    deviceName: null,
    vramTotalMb: null,
    vramFreeMb: null,
    torchVramTotalMb: null,
    torchVramFreeMb: null,
    error: null,
    errorKind: null,
    errorRecord: null,
    ...fields,
  };
}

export function gpu(fields: Partial<ComfyGpuInfo> = {}): ComfyGpuInfo {
  return {
    ok: true,
    baseUrl: "http://10.0.0.5:8188",
    hostKey: null,
    coordinateGpu: false,
    minFreeBeforeRenderMb: 32768,
    version: null,
    deviceName: null,
    vramTotalMb: null,
    vramFreeMb: null,
    torchVramTotalMb: null,
    devices: [],
    error: null,
    ...fields,
  };
}

export function freed(fields: Partial<FreeResult> = {}): FreeResult {
  return { ok: true, refused: null, freed: false, vramFreeBeforeMb: null, vramFreeAfterMb: null, waitedMs: 0, error: null, ...fields };
}

export function installed(fields: Partial<ComfyInstalledModels> = {}): ComfyInstalledModels {
  return { ok: true, error: null, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [], ...fields };
}
