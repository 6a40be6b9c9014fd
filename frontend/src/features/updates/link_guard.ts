// The guard every outside link passes before it reaches the user's browser.
export type LinkVerdict = { ok: true; url: string } | { ok: false; reason: string; summary: string };

function hostAllowed(host: string, allowed: string[]): boolean {
  return allowed.some((entry) => {
    if (entry.startsWith("*.")) {
      const domain = entry.slice(1); // ".example.com"
      return host.endsWith(domain) && host.length > domain.length;
    }
    return host === entry;
  });
}

/** Checks a link; a refusal carries a log summary that never holds the full link. */
export function checkExternalUrl(text: string, allowedHosts?: string[]): LinkVerdict {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return { ok: false, reason: "not a parseable absolute URL", summary: `unparseable (${text.length} chars)` };
  }
  const summary = `${url.protocol}//${url.host} (${text.length} chars)`;
  const refuse = (reason: string): LinkVerdict => ({ ok: false, reason, summary });
  if (url.protocol !== "https:") return refuse(`protocol "${url.protocol}" is not https:`);
  if (url.username !== "" || url.password !== "") return refuse("URL contains userinfo credentials");
  if (url.hostname === "") return refuse("URL has no host");
  if (allowedHosts !== undefined && allowedHosts.length > 0 && !hostAllowed(url.hostname, allowedHosts)) {
    return refuse(`host "${url.hostname}" is not an expected host`);
  }
  return { ok: true, url: url.href };
}
