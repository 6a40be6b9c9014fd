// A link in a document never navigates the page: a click only places the caret, and a
// click with the platform's modifier key opens the link through the guarded opener.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { openExternalUrl } from "../updates/open_external_url";

export type OpenLink = (href: string) => void;

function linkOf(target: EventTarget | null, root: HTMLElement): HTMLAnchorElement | null {
  if (!(target instanceof Element)) return null;
  const anchor = target.closest("a[href]");
  return anchor instanceof HTMLAnchorElement && root.contains(anchor) ? anchor : null;
}

export const LinkClicks = Extension.create<{ open: OpenLink }>({
  name: "linkClicks",

  addOptions() {
    return { open: (href: string) => void openExternalUrl(href) };
  },

  addProseMirrorPlugins() {
    const open = this.options.open;
    const guard = (opening: boolean) => (view: { dom: HTMLElement }, event: MouseEvent) => {
      const anchor = linkOf(event.target, view.dom);
      if (anchor === null) return false;
      event.preventDefault();
      if (opening && (event.ctrlKey || event.metaKey)) open(anchor.getAttribute("href") ?? "");
      // The editor still handles the click itself: it places the caret.
      return false;
    };
    return [
      new Plugin({
        key: new PluginKey("linkClicks"),
        props: { handleDOMEvents: { click: guard(true), auxclick: guard(false) } },
      }),
    ];
  },
});
