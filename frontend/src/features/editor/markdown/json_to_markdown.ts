// The markdown written beside every document's JSON sidecar. The same function runs
// in the markdown worker for debounced saves and on the page for flushes.
import { mentionsAssetUrl, relativeImagePath } from "./asset_paths";
import type { JsonMark, JsonNode } from "./editor_json";

function wrapMark(text: string, mark: JsonMark): string {
  switch (mark.type) {
    case "bold":
      return `**${text}**`;
    case "italic":
      return `*${text}*`;
    case "strike":
      return `~~${text}~~`;
    case "code":
      return `\`${text}\``;
    case "underline":
      return `<u>${text}</u>`;
    case "link": {
      const href = mark.attrs?.href;
      return `[${text}](${typeof href === "string" ? href : ""})`;
    }
    case "highlight":
      return `==${text}==`;
    default:
      return text;
  }
}

function attr(node: JsonNode, name: string): unknown {
  return node.attrs?.[name];
}

function isSet(value: unknown): boolean {
  return value !== null && value !== undefined;
}

function imageMarkdown(node: JsonNode): string {
  const rawSrc = attr(node, "src");
  let src = typeof rawSrc === "string" ? rawSrc : "";
  if (mentionsAssetUrl(src)) {
    src = relativeImagePath(src) ?? src;
  }
  const rawAlt = attr(node, "alt");
  const alt = typeof rawAlt === "string" ? rawAlt : "";
  const width = attr(node, "width");
  const height = attr(node, "height");
  const align = attr(node, "align");
  const aligned = isSet(align) && align !== "left";
  if (isSet(width) || isSet(height) || aligned) {
    const attributes = [
      isSet(width) ? `width="${String(width)}"` : null,
      isSet(height) ? `height="${String(height)}"` : null,
      aligned ? `data-align="${String(align)}"` : null,
    ].filter((part) => part !== null);
    return `<img src="${src}" alt="${alt}" ${attributes.join(" ")} />\n\n`;
  }
  return `![${alt}](${src})\n\n`;
}

function tableMarkdown(node: JsonNode): string {
  const rows = node.content ?? [];
  const line = (cells: string[]) => `| ${cells.join(" | ")} |`;
  const lines: string[] = [];
  rows.forEach((row, index) => {
    const cells = (row.content ?? []).map((cell) => {
      const text = children(cell, 0).trim().replace(/\n/g, " ");
      return text === "" ? " " : text;
    });
    lines.push(line(cells));
    if (index === 0) lines.push(line(cells.map(() => "---")));
  });
  return `${lines.join("\n")}\n\n`;
}

function children(node: JsonNode, depth: number): string {
  return (node.content ?? []).map((child) => serialise(child, depth)).join("");
}

function listItem(node: JsonNode, depth: number, marker: string): string {
  const body = (node.content ?? [])
    .map((child) => {
      if (child.type === "paragraph") return serialise(child, depth).trim();
      if (child.type === "bulletList" || child.type === "orderedList" || child.type === "taskList") {
        return `\n${serialise(child, depth + 1)}`;
      }
      return serialise(child, depth);
    })
    .join("");
  return `${" ".repeat(depth)}${marker}${body}\n`;
}

function serialise(node: JsonNode, depth: number): string {
  if (node.type === "text") {
    const text = node.text ?? "";
    if (text === "") return "";
    return (node.marks ?? []).reduce(wrapMark, text);
  }
  const listEnd = depth === 0 ? "\n" : "";
  switch (node.type) {
    case "heading": {
      const level = attr(node, "level");
      return `${"#".repeat(typeof level === "number" ? level : 1)} ${children(node, depth)}\n\n`;
    }
    case "paragraph": {
      const content = children(node, depth);
      return content.trim() === "" ? "\n" : `${content}\n`;
    }
    case "hardBreak":
      return "\n";
    case "horizontalRule":
      return "---\n\n";
    case "codeBlock": {
      const language = attr(node, "language");
      return `\`\`\`${typeof language === "string" ? language : ""}\n${children(node, depth)}\n\`\`\`\n\n`;
    }
    case "blockquote": {
      const lines = children(node, depth)
        .split("\n")
        .filter((line) => line === "" || line.trim() !== "");
      return `${lines.map((line) => `> ${line}`).join("\n")}\n\n`;
    }
    case "bulletList":
    case "taskList":
      return (node.content ?? []).map((item) => serialise(item, depth)).join("") + listEnd;
    case "orderedList":
      return (
        (node.content ?? [])
          .map((item, index) => serialise(item, depth).replace(/^( *)- /, `$1${index + 1}. `))
          .join("") + listEnd
      );
    case "listItem":
      return listItem(node, depth, "- ");
    case "taskItem":
      return listItem(node, depth, attr(node, "checked") === true ? "- [x] " : "- [ ] ");
    case "image":
      return imageMarkdown(node);
    case "table":
      return tableMarkdown(node);
    default:
      return children(node, depth);
  }
}

/** One top-level block's markdown as it stands in its document's text, before the trim. */
export function blockMarkdown(block: JsonNode): string {
  return serialise(block, 0);
}

/** The markdown of a document (or any node), trimmed, with one closing line feed. */
export function jsonToMarkdown(doc: JsonNode): string {
  return `${serialise(doc, 0).trim()}\n`;
}
