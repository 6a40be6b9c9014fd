// The paragraph text hash by which narration tells a changed paragraph; the native
// side computes the same: the first 8 hexadecimal digits of the SHA-256 of the text
// trimmed of white space (the same white space that String.prototype.trim removes).
export async function paragraphTextHash(text: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text.trim())));
  return [...digest.subarray(0, 4)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}
