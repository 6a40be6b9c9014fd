// The words of the chat panel that follow from a message or a reply: conversation titles,
// the model's thinking split from its answer, and the lines under a reply's sources.
import type { Conversation, KnowledgeStats, RagSource } from "../../bindings/types";

export const STOPPED_REPLY = "Response stopped.";
export const LARGE_CONTEXT_CHARS = 20000;

/** The first six words of the first message, cut to 47 characters and "..." past 50. */
export function conversationTitle(content: string): string {
  const words = content.trim().split(/\s+/).filter((word) => word !== "");
  if (words.length === 0) return "New Chat";
  const title = words.slice(0, 6).join(" ");
  return title.length > 50 ? `${title.slice(0, 47)}...` : title;
}

export interface SplitReply {
  thinking: string | null;
  response: string;
}

const THINK_TAGS = /<\/?think>/gi;

/** A reply being written: what the model thinks, and the answer once it has begun. */
export function splitStreamingReply(text: string): SplitReply {
  const lower = text.toLowerCase();
  const open = lower.indexOf("<think>");
  if (open < 0) return { thinking: null, response: text.replace(THINK_TAGS, "") };
  const close = lower.indexOf("</think>", open);
  if (close < 0) return { thinking: text.slice(open + "<think>".length), response: "" };
  const thinking = text.slice(open + "<think>".length, close);
  const response = (text.slice(0, open) + text.slice(close + "</think>".length)).replace(THINK_TAGS, "");
  return { thinking, response };
}

/** A stored reply without its thinking, with list numbers pulled to the line start. */
export function storedReplyText(content: string): string {
  const lower = content.toLowerCase();
  const close = lower.lastIndexOf("</think>");
  let text = content;
  if (close >= 0) text = content.slice(close + "</think>".length);
  else if (lower.includes("<think>")) text = content.slice(0, lower.indexOf("<think>"));
  return text.replace(/^[ \t]+(?=\d+\.\s)/gm, "");
}

/** "{n} chars" under 1000, then KB and MB with one decimal, 1024-based. */
export function formatChars(total: number): string {
  if (total < 1000) return `${total} chars`;
  if (total < 1024 * 1024) return `${(total / 1024).toFixed(1)} KB`;
  return `${(total / (1024 * 1024)).toFixed(1)} MB`;
}

/** The sum of the sources' content sizes, or of their snippets when none states one. */
export function sourcesSize(sources: readonly RagSource[]): number {
  const sized = sources.some((source) => typeof source.contentSize === "number");
  return sources.reduce((sum, source) => sum + (sized ? (source.contentSize ?? 0) : source.snippet.length), 0);
}

/** A past conversation's source id is "{conversation id}:{exchange number}"; its heading is the title it had then. */
function pastConversationTitle(source: RagSource, conversations: readonly Pick<Conversation, "id" | "title">[]): string {
  const id = source.sourceId.slice(0, source.sourceId.lastIndexOf(":"));
  const then = source.headingContext !== null && source.headingContext !== "" ? source.headingContext : "Past conversation";
  return conversations.find((conversation) => conversation.id === id)?.title ?? then;
}

/** "[2] notes.md (attached) / Scene" for one source; "[3] {title}" for a past conversation. */
export function sourceLabel(source: RagSource, conversations: readonly Pick<Conversation, "id" | "title">[] = []): string {
  if (source.sourceType === "chat") return `[${source.index}] ${pastConversationTitle(source, conversations)}`;
  const name = source.sourceId.split("/").at(-1) ?? source.sourceId;
  const attached = source.sourceType === "attached" ? " (attached)" : "";
  const heading = source.headingContext !== null && source.headingContext !== "" ? ` / ${source.headingContext.split(" > ").at(-1)}` : "";
  return `[${source.index}] ${name}${attached}${heading}`;
}

function counted(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

/** The knowledge base in one line: files and conversations read so far. */
export function statsLine(stats: Pick<KnowledgeStats, "file_count" | "conversation_count">): string {
  const parts: string[] = [];
  if (stats.file_count > 0) parts.push(counted(stats.file_count, "file", "files"));
  if (stats.conversation_count > 0) parts.push(counted(stats.conversation_count, "conversation", "conversations"));
  return parts.length === 0 ? "📚 No files read yet" : `📚 ${parts.join(" · ")}`;
}

/** An attachment chip's size: KB with one decimal. */
export function kilobytes(bytes: number): string {
  return `${(bytes / 1024).toFixed(1)} KB`;
}

export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
