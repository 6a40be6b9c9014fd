// The platform name: guessed from the browser first, then asked once from the native
// side, whose answer wins.
import { getPlatform } from "../../bindings/commands";

export type Platform = "ios" | "android" | "macos" | "windows" | "linux" | "unknown";

export function guessPlatform(userAgent: string, platform: string): Platform {
  const ua = userAgent.toLowerCase();
  const pf = platform.toLowerCase();
  if (/iphone|ipad|ipod/.test(ua)) return "ios";
  if (ua.includes("android")) return "android";
  if (pf.includes("mac") || ua.includes("mac os")) return "macos";
  if (pf.includes("win") || ua.includes("windows")) return "windows";
  if (pf.includes("linux") || ua.includes("linux")) return "linux";
  return "unknown";
}

export function asPlatform(name: string): Platform {
  const known: Platform[] = ["ios", "android", "macos", "windows", "linux"];
  return known.find((p) => p === name) ?? "unknown";
}

export interface PlatformFlags {
  platform: Platform;
  isIOS: boolean;
  isAndroid: boolean;
  isMacOS: boolean;
  isWindows: boolean;
  isLinux: boolean;
  isMobile: boolean;
  isDesktop: boolean;
}

export function platformFlags(platform: Platform): PlatformFlags {
  return {
    platform,
    isIOS: platform === "ios",
    isAndroid: platform === "android",
    isMacOS: platform === "macos",
    isWindows: platform === "windows",
    isLinux: platform === "linux",
    isMobile: platform === "ios" || platform === "android",
    isDesktop: platform === "macos" || platform === "windows" || platform === "linux",
  };
}

let detected: Promise<Platform> | null = null;

/** Detects once per page; a failed native call keeps the guess. */
export function detectPlatform(): Promise<Platform> {
  detected ??= (async () => {
    const guess =
      typeof navigator !== "undefined" ? guessPlatform(navigator.userAgent, navigator.platform) : "unknown";
    try {
      const native = asPlatform(await getPlatform());
      if (native !== guess) console.warn(`[platform] guessed ${guess}, native side says ${native}`);
      return native;
    } catch (error) {
      console.error("[platform] get_platform failed:", error);
      return guess;
    }
  })();
  return detected;
}
