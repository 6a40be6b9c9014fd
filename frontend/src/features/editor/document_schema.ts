// The extensions that make up a prose document: its nodes and marks (the JSON of the
// sidecar), paragraph ids, guarded links and the placeholder. The views that need a
// rendered page (image handles, autocomplete) are passed in by the component.
import type { AnyExtension, NodeViewRenderer } from "@tiptap/core";
import Highlight from "@tiptap/extension-highlight";
import { TaskItem, TaskList } from "@tiptap/extension-list";
import { TableKit } from "@tiptap/extension-table";
import { Color, TextStyle } from "@tiptap/extension-text-style";
import StarterKit from "@tiptap/starter-kit";
import { documentImage } from "./document_image";
import { EmptyPlaceholder } from "./empty_placeholder";
import { LinkClicks, type OpenLink } from "./link_clicks";
import { ParagraphId } from "./paragraph_id_extension";
import type { RandomFill } from "./paragraph_ids";

export const DEFAULT_PLACEHOLDER = "Start writing... Type / for commands";

export interface DocumentSchemaOptions {
  placeholder?: string;
  /** A test's random source for paragraph ids. */
  fill?: RandomFill;
  imageNodeView?: NodeViewRenderer;
  openLink?: OpenLink;
  extra?: AnyExtension[];
}

export function documentExtensions(options: DocumentSchemaOptions = {}): AnyExtension[] {
  return [
    StarterKit.configure({
      heading: { levels: [1, 2, 3] },
      link: { openOnClick: false, autolink: true, linkOnPaste: true },
    }),
    TaskList,
    TaskItem.configure({ nested: true }),
    documentImage(options.imageNodeView),
    TableKit.configure({ table: { resizable: true } }),
    Highlight.configure({ multicolor: true }),
    TextStyle,
    Color,
    ParagraphId.configure({ fill: options.fill }),
    LinkClicks.configure(options.openLink === undefined ? {} : { open: options.openLink }),
    EmptyPlaceholder.configure({ placeholder: options.placeholder ?? DEFAULT_PLACEHOLDER }),
    ...(options.extra ?? []),
  ];
}
