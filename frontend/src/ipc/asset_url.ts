// Files under the data directory (images, audio, video) are shown through the shell's
// asset protocol, which serves them within its configured scope.
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}
