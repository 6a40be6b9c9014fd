// The image node of documents: block-level and draggable, with a size in pixels and an
// alignment, written to HTML as width, height and data-align.
import Image from "@tiptap/extension-image";
import type { NodeViewRenderer } from "@tiptap/core";

export type ImageAlign = "left" | "center" | "right" | "full";
export const IMAGE_ALIGNS: ImageAlign[] = ["left", "center", "right", "full"];

function pixels(value: string | null): number | null {
  if (value === null) return null;
  const parsed = Number.parseInt(value, 10);
  return Number.isFinite(parsed) && parsed > 0 ? parsed : null;
}

export function asImageAlign(value: unknown): ImageAlign {
  return IMAGE_ALIGNS.find((align) => align === value) ?? "left";
}

export function documentImage(nodeView: NodeViewRenderer | undefined) {
  return Image.extend({
    draggable: true,
    addAttributes() {
      return {
        src: { default: null },
        alt: { default: null },
        title: { default: null },
        width: { default: null, parseHTML: (element) => pixels(element.getAttribute("width")) },
        height: { default: null, parseHTML: (element) => pixels(element.getAttribute("height")) },
        align: {
          default: "left",
          parseHTML: (element) => asImageAlign(element.getAttribute("data-align")),
          renderHTML: (attributes) => ({ "data-align": asImageAlign(attributes.align) }),
        },
      };
    },
    addNodeView() {
      return nodeView ?? null;
    },
  }).configure({ inline: false, allowBase64: false });
}
