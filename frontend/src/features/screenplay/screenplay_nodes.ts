// The screenplay's block nodes. Each is a div named by its data-type, so the saved HTML
// form and a paste from another screenplay read back as the same blocks.
import { mergeAttributes, Node, type Attribute } from "@tiptap/core";
import type { BlockKind } from "./block_kinds";
import { hintedBlockView } from "./empty_block_hint";
import { titlePageBlocks } from "./title_page";

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    screenplay: {
      setSceneHeading: () => ReturnType;
      setAction: () => ReturnType;
      setCharacterName: () => ReturnType;
      setDialogue: () => ReturnType;
      setParenthetical: () => ReturnType;
      setTransition: () => ReturnType;
      setSection: (options?: { level?: number }) => ReturnType;
      setSynopsis: () => ReturnType;
      setTitlePage: () => ReturnType;
      insertTitlePage: () => ReturnType;
    };
  }
}

interface BlockSpec {
  name: BlockKind;
  dataType: string;
  attributes?: Record<string, Attribute>;
  /** Classes beyond the block's own, from its attributes. */
  modifier?: (attrs: Record<string, unknown>) => string;
}

// An attribute kept in a data attribute, written only when it holds a value.
function dataAttribute(name: string, html: string, fallback: unknown, read: (value: string) => unknown = (value) => value): Record<string, Attribute> {
  return {
    [name]: {
      default: fallback,
      parseHTML: (element) => {
        const value = element.getAttribute(html);
        return value === null ? fallback : read(value);
      },
      renderHTML: (attrs) => (attrs[name] === null || attrs[name] === undefined ? {} : { [html]: String(attrs[name]) }),
    },
  };
}

function screenplayBlock({ name, dataType, attributes = {}, modifier }: BlockSpec) {
  const base = `screenplay-${dataType}`;
  return Node.create({
    name,
    group: "block",
    content: "inline*",
    defining: true,
    addAttributes: () => attributes,
    parseHTML: () => [{ tag: `div[data-type="${dataType}"]` }],
    renderHTML: ({ node, HTMLAttributes }) => {
      const extra = modifier?.(node.attrs) ?? "";
      return ["div", mergeAttributes(HTMLAttributes, { "data-type": dataType, class: extra === "" ? base : `${base} ${extra}` }), 0];
    },
    addNodeView: () => hintedBlockView,
  });
}


export const SceneHeading = screenplayBlock({ name: "sceneHeading", dataType: "scene-heading", attributes: dataAttribute("sceneNumber", "data-scene-number", null) }).extend({
  addCommands() {
    return { setSceneHeading: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const Action = screenplayBlock({ name: "action", dataType: "action" }).extend({
  addCommands() {
    return { setAction: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const CharacterName = screenplayBlock({
  name: "characterName",
  dataType: "character-name",
  attributes: dataAttribute("extension", "data-extension", null),
}).extend({
  addCommands() {
    return { setCharacterName: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const Dialogue = screenplayBlock({ name: "dialogue", dataType: "dialogue" }).extend({
  addCommands() {
    return { setDialogue: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const Parenthetical = screenplayBlock({ name: "parenthetical", dataType: "parenthetical" }).extend({
  addCommands() {
    return { setParenthetical: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const Transition = screenplayBlock({ name: "transition", dataType: "transition" }).extend({
  addCommands() {
    return { setTransition: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const Section = screenplayBlock({
  name: "section",
  dataType: "section",
  attributes: dataAttribute("level", "data-level", 1, (value) => Number.parseInt(value, 10) || 1),
  modifier: (attrs) => `screenplay-section-${String(attrs.level ?? 1)}`,
}).extend({
  addCommands() {
    return { setSection: (options) => ({ commands }) => commands.setNode(this.name, { level: options?.level ?? 1 }) };
  },
});

export const Synopsis = screenplayBlock({ name: "synopsis", dataType: "synopsis" }).extend({
  addCommands() {
    return { setSynopsis: () => ({ commands }) => commands.setNode(this.name) };
  },
});

export const TitlePage = screenplayBlock({
  name: "titlePage",
  dataType: "title-page",
  attributes: dataAttribute("field", "data-field", "title"),
  modifier: (attrs) => `screenplay-title-page-${String(attrs.field ?? "title")}`,
}).extend({
  addCommands() {
    return {
      setTitlePage: () => ({ commands }) => commands.setNode(this.name),
      insertTitlePage: () => ({ commands }) => commands.insertContent(titlePageBlocks(new Date())),
    };
  },
});

export const SCREENPLAY_NODES = [SceneHeading, Action, CharacterName, Dialogue, Parenthetical, Transition, Section, Synopsis, TitlePage];
