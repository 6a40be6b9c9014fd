// The models the chat can send through: the local model, the cloud, and every enabled
// endpoint the user registered in the settings.
import type { LocalModelVariant, ModelProviderPublic, RamTier, RemotePoolInfo } from "../../bindings/types";
import { coordinatedBackendIsUnreachable } from "../gpu/remote_pools";
import { CLOUD, ON_DEVICE } from "./chat_prefs";

export interface ModelChoice {
  id: string;
  kind: string;
  label: string;
  baseUrl: string | null;
  available: boolean;
}

export const UNAVAILABLE_CUSTOM = "Custom model (unavailable)";
export const MAX_ATTACHMENT_BYTES = 1048576;

export function modelChoices(
  stored: string,
  localReady: boolean,
  providers: readonly ModelProviderPublic[],
  pools: readonly RemotePoolInfo[],
): ModelChoice[] {
  const choices: ModelChoice[] = [
    { id: ON_DEVICE, kind: "on_device", label: "Local", baseUrl: null, available: localReady },
    { id: CLOUD, kind: "cloud", label: "Cloud", baseUrl: null, available: true },
    ...providers
      .filter((provider) => provider.enabled)
      .map((provider) => ({
        id: provider.id,
        kind: provider.kind,
        label: provider.label,
        baseUrl: provider.baseUrl,
        available: !(provider.coordinationEnabled === true && coordinatedBackendIsUnreachable(pools, provider.baseUrl)),
      })),
  ];
  // A choice whose endpoint was removed stays visible, so the user sees why chat will not send.
  if (!choices.some((choice) => choice.id === stored)) {
    choices.push({ id: stored, kind: "openai_compatible", label: UNAVAILABLE_CUSTOM, baseUrl: null, available: false });
  }
  return choices;
}

/** The model button's text; the lighter local variant says so. */
export function choiceButtonLabel(choice: ModelChoice, variant: LocalModelVariant): string {
  return choice.id === ON_DEVICE && variant === "rag_08b" ? "Local · Lite" : choice.label;
}

/** The small local models cannot take attached files. */
export function attachmentsRestricted(chosen: string, tier: RamTier | null, lastReplyLocal: boolean, variant: LocalModelVariant): boolean {
  const constrained = tier === "constrained";
  if (chosen === ON_DEVICE && constrained) return true;
  return lastReplyLocal && (constrained || variant === "rag_08b");
}

/** A stop button replaces Send while a local or registered model writes; the cloud cannot be stopped. */
export function canStop(chosen: string): boolean {
  return chosen !== CLOUD;
}
