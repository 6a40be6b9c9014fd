// Who may update this installation, and what an available update offers it.
import type { InstallInfo } from "../../bindings/types";
import type { Platform } from "../shell/platform";

export type ManualHint = "apt" | "aur" | "download";

export interface UpdatePolicy {
  canCheck: boolean;
  canInstallInApp: boolean;
  manualHint: ManualHint | null;
  resolved: boolean;
}

export const UNRESOLVED_POLICY: UpdatePolicy = { canCheck: false, canInstallInApp: false, manualHint: null, resolved: false };

export function updatePolicy(platform: Platform, info: InstallInfo | null): UpdatePolicy {
  const policy = (canCheck: boolean, canInstallInApp: boolean, manualHint: ManualHint | null): UpdatePolicy => ({
    canCheck,
    canInstallInApp,
    manualHint,
    resolved: true,
  });
  if (info?.installSource === "none") return policy(false, false, null);
  if (platform === "macos" || platform === "windows") return policy(true, true, null);
  if (platform !== "linux") return policy(false, false, null);
  switch (info?.installSource) {
    case "apt-repo":
      return policy(true, false, "apt");
    case "aur":
      return policy(true, false, "aur");
    case "deb":
      return info.bundleType === "deb" ? policy(true, true, null) : policy(true, false, "download");
    default:
      return policy(true, false, "download");
  }
}

export interface LinuxManifest {
  edition?: string;
  package?: string;
  in_app_install?: boolean;
  in_app_install_reason?: string;
  download_page?: string;
  sha256?: string;
}

/** The manifest's "linux" object, keeping only keys of the expected types. */
export function linuxSection(rawJson: unknown): LinuxManifest {
  if (typeof rawJson !== "object" || rawJson === null) return {};
  const linux = (rawJson as Record<string, unknown>).linux;
  if (typeof linux !== "object" || linux === null || Array.isArray(linux)) return {};
  const record = linux as Record<string, unknown>;
  const section: LinuxManifest = {};
  for (const key of ["edition", "package", "in_app_install_reason", "download_page", "sha256"] as const) {
    const value = record[key];
    if (typeof value === "string") section[key] = value;
  }
  if (typeof record.in_app_install === "boolean") section.in_app_install = record.in_app_install;
  return section;
}

export interface OfferTerms {
  installable: boolean;
  hint: ManualHint | null;
  reason: string | null;
  downloadPage: string | null;
}

export const EDITION_MISMATCH_REASON = "This update is built for a different edition of Tolvane.";

export function offerTerms(policy: UpdatePolicy, info: InstallInfo | null, linux: LinuxManifest): OfferTerms {
  const mismatch = linux.edition !== undefined && info !== null && linux.edition !== info.edition;
  const installable = policy.canInstallInApp && !mismatch && linux.in_app_install !== false;
  return {
    installable,
    hint: installable ? null : (policy.manualHint ?? "download"),
    reason: mismatch ? EDITION_MISMATCH_REASON : (linux.in_app_install_reason ?? null),
    downloadPage: linux.download_page ?? null,
  };
}

/** Sizes in the banner: "{n} B", whole "KB", then "MB" with one decimal. */
export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
