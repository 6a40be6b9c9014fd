// Images are shown through asset-protocol URLs, but documents store the project-relative
// path under assets/images/, so a document never keeps a machine-specific URL.
const ASSET_URL_PREFIXES = ["asset://", "http://asset.localhost/"];
const RELATIVE_IMAGE_PATH = /assets\/images\/[^?#]+/;

export function isAssetUrl(src: string): boolean {
  return ASSET_URL_PREFIXES.some((prefix) => src.startsWith(prefix));
}

export function mentionsAssetUrl(src: string): boolean {
  return ASSET_URL_PREFIXES.some((prefix) => src.includes(prefix));
}

/** The project-relative image path inside an asset URL, or null when it names none. */
export function relativeImagePath(assetUrl: string): string | null {
  let decoded: string;
  try {
    decoded = decodeURIComponent(assetUrl);
  } catch {
    decoded = assetUrl;
  }
  return RELATIVE_IMAGE_PATH.exec(decoded)?.[0] ?? null;
}
