// What the answer to "Enter URL:" does to the link under the selection.
export type LinkAction = { kind: "keep" } | { kind: "remove" } | { kind: "set"; href: string };

export function linkAction(answer: string | null): LinkAction {
  if (answer === null) return { kind: "keep" };
  const href = answer.trim();
  if (href === "") return { kind: "remove" };
  return { kind: "set", href: /^https?:\/\//.test(href) ? href : `https://${href}` };
}
