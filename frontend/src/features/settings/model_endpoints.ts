// The rules of the custom model endpoints card: kinds, the form and what it saves, the
// plaintext warning, and the sentences of a connection test and of an unload.
import type { ModelProviderPublic, ProviderKind, SaveModelProviderInput, UnloadRefusal, UnloadResult } from "../../bindings/types";

export const KIND_LABELS: Record<ProviderKind, string> = {
  vllm: "vLLM",
  ollama: "Ollama",
  openai: "OpenAI",
  anthropic: "Anthropic",
  openai_compatible: "OpenAI-compatible",
};

export const KINDS = Object.keys(KIND_LABELS) as ProviderKind[];

/** The kinds that may share a GPU with ComfyUI. */
export function isCoordinatable(kind: ProviderKind): boolean {
  return kind === "vllm" || kind === "ollama" || kind === "openai_compatible";
}

export interface EndpointForm {
  editingId: string | null;
  kind: ProviderKind;
  label: string;
  baseUrl: string;
  model: string;
  apiKey: string;
  managementBaseUrl: string;
  enabled: boolean;
  coordinationEnabled: boolean;
  sharesGpuWithComfy: boolean;
  /** The key may go to this endpoint over plain http (another machine only). */
  allowKeyOverPlainHttp: boolean;
}

export const EMPTY_FORM: EndpointForm = {
  editingId: null,
  kind: "vllm",
  label: "",
  baseUrl: "",
  model: "",
  apiKey: "",
  managementBaseUrl: "",
  enabled: true,
  coordinationEnabled: false,
  sharesGpuWithComfy: false,
  allowKeyOverPlainHttp: false,
};

/** The form for editing an endpoint; its key is never sent back, so the field starts empty. */
export function formFor(provider: ModelProviderPublic): EndpointForm {
  return {
    editingId: provider.id,
    kind: provider.kind,
    label: provider.label,
    baseUrl: provider.baseUrl,
    model: provider.model,
    apiKey: "",
    managementBaseUrl: provider.managementBaseUrl ?? "",
    enabled: provider.enabled,
    coordinationEnabled: provider.coordinationEnabled === true,
    sharesGpuWithComfy: provider.sharesGpuWithComfy === true,
    allowKeyOverPlainHttp: provider.allowApiKeyOverPlainHttp,
  };
}

export function canSave(form: EndpointForm): boolean {
  return form.label.trim() !== "" && form.baseUrl.trim() !== "" && form.model.trim() !== "";
}

/** What the form saves; an empty key field keeps the stored key. */
export function saveInput(form: EndpointForm): SaveModelProviderInput {
  const coordinated = isCoordinatable(form.kind) && form.coordinationEnabled;
  const key = form.apiKey.trim();
  return {
    id: form.editingId,
    kind: form.kind,
    label: form.label.trim(),
    baseUrl: form.baseUrl.trim(),
    model: form.model.trim(),
    apiKey: key === "" ? null : key,
    enabled: form.enabled,
    coordinationEnabled: coordinated,
    managementBaseUrl: form.managementBaseUrl.trim(),
    sharesGpuWithComfy: coordinated && form.sharesGpuWithComfy,
    allowApiKeyOverPlainHttp: isPlainRemote(form.baseUrl) && form.allowKeyOverPlainHttp,
  };
}

/** The row's GPU switch: the endpoint as stored with coordination turned. */
export function coordinationInput(provider: ModelProviderPublic, on: boolean): SaveModelProviderInput {
  return {
    id: provider.id,
    kind: provider.kind,
    label: provider.label,
    baseUrl: provider.baseUrl,
    model: provider.model,
    apiKey: null,
    enabled: provider.enabled,
    coordinationEnabled: on,
    managementBaseUrl: provider.managementBaseUrl ?? "",
    sharesGpuWithComfy: provider.sharesGpuWithComfy,
  };
}

/** The row's Enabled switch; the coordination fields are left out so they stay. */
export function enabledInput(provider: ModelProviderPublic): SaveModelProviderInput {
  return {
    id: provider.id,
    kind: provider.kind,
    label: provider.label,
    baseUrl: provider.baseUrl,
    model: provider.model,
    apiKey: null,
    enabled: !provider.enabled,
  };
}

const LOCAL_HOSTS = new Set(["localhost", "127.0.0.1", "::1", "[::1]", "0.0.0.0"]);

/** An http:// address to another machine: the chat would cross the network unencrypted. */
export function isPlainRemote(url: string): boolean {
  try {
    const parsed = new URL(url.trim());
    return parsed.protocol === "http:" && !LOCAL_HOSTS.has(parsed.hostname);
  } catch {
    return false;
  }
}

const LISTED_MODELS = 8;

export function connectedText(models: readonly string[]): string {
  const noun = models.length === 1 ? "model" : "models";
  const list = models.slice(0, LISTED_MODELS).join(", ") + (models.length > LISTED_MODELS ? "…" : "");
  return `Connected — ${models.length} ${noun} available: ${list}`;
}

export type Tone = "ok" | "warn" | "error";

export interface UnloadMessage {
  tone: Tone;
  text: string;
}

const REFUSALS: Record<UnloadRefusal, string> = {
  provider_unknown: "That endpoint no longer exists.",
  not_coordinated: "This endpoint isn't set up for GPU coordination.",
  no_management_root: "Couldn't work out this endpoint's management address.",
  not_ollama_dialect: "This endpoint doesn't offer an unload API. Chat through it is unaffected.",
  unload_unsupported: "This endpoint refused the unload route last time it was asked. It'll be re-checked on the next connection test.",
  app_stream_in_flight: "Tolvane is streaming a reply through this endpoint right now — nothing was unloaded.",
  backend_busy: "The endpoint is handling a request right now — nothing was unloaded.",
  no_model: "Nothing is loaded, and no model is configured for this endpoint.",
  nothing_resident: "Everything on this endpoint is already asleep — nothing to unload.",
};

export function unloadMessage(result: UnloadResult): UnloadMessage {
  if (result.refused !== null) return { tone: "warn", text: REFUSALS[result.refused] ?? "Nothing was unloaded." };
  if (result.models.length === 0) return { tone: "error", text: result.error ?? "Couldn't unload the model." };
  const names = (models: typeof result.models) => models.map((model) => model.name).join(", ");
  if (result.ok) return { tone: "ok", text: `Unloaded ${names(result.models)}.` };
  const unconfirmed = result.models.filter((model) => !model.unloaded);
  if (result.unloaded > 0) {
    return { tone: "warn", text: `Unloaded ${result.unloaded} of ${result.models.length} — ${names(unconfirmed)} didn't confirm.` };
  }
  const firstError = result.models.find((model) => model.error !== null)?.error ?? null;
  return { tone: "error", text: firstError ?? result.error ?? "The endpoint didn't confirm the unload." };
}
