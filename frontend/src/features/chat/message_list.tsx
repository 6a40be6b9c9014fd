// The messages of a conversation, the sources of each reply, and the reply being written.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { ChatMessage, Conversation, RagSource } from "../../bindings/types";
import { writeClipboardText } from "../../ipc/facilities";
import { openExternalUrl } from "../updates/open_external_url";
import { replyHtml } from "./chat_markdown";
import { formatChars, LARGE_CONTEXT_CHARS, sourceLabel, sourcesSize, splitStreamingReply, STOPPED_REPLY, storedReplyText } from "./chat_text";
import { MessageReveal, type RevealStage } from "./message_reveal";
import { useTts, type Tts } from "../narration/use_tts";

export type OpenSource = (source: RagSource) => void;
/** The project's conversations, which name the past ones a reply cites. */
type Conversations = readonly Pick<Conversation, "id" | "title">[];

function localTime(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () => {
    writeClipboardText(text).then(
      () => setCopied(true),
      (error: unknown) => console.error("[chat] copy failed:", error),
    );
  };
  return (
    <button type="button" className="chat-bubble__action" aria-label="Copy message" onClick={copy}>
      {copied ? "✓" : "⧉"}
    </button>
  );
}

function ReadAloudButton({ id, text, tts }: { id: string; text: string; tts: Tts }) {
  const speaking = tts.speakingMessageId === id;
  const generating = tts.generatingMessageId === id;
  const label = speaking ? "Stop speaking" : generating ? "Generating audio" : "Read aloud";
  return (
    <button type="button" className="chat-bubble__action" aria-label={label} title={label} data-state={speaking ? "speaking" : generating ? "generating" : undefined} onClick={() => void tts.speak(id, text)}>
      {speaking ? "■" : generating ? "…" : "🔊"}
    </button>
  );
}

function SourceRow({ source, conversations, onOpen }: { source: RagSource; conversations: Conversations; onOpen: OpenSource }) {
  const [expanded, setExpanded] = useState(false);
  const [overflows, setOverflows] = useState(false);
  const snippet = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = snippet.current;
    if (element !== null) setOverflows(element.scrollWidth > element.clientWidth);
  }, [source.snippet]);
  return (
    <li className="chat-source">
      <button type="button" className="chat-source__name" onClick={() => onOpen(source)}>
        {sourceLabel(source, conversations)}
      </button>
      <span ref={snippet} className={`chat-source__snippet${expanded ? " chat-source__snippet--open" : ""}`}>
        {source.snippet}
      </span>
      {(overflows || expanded) && (
        <button type="button" className="chat-source__more" onClick={() => setExpanded(!expanded)}>
          {expanded ? "[less]" : "[more]"}
        </button>
      )}
    </li>
  );
}

export function SourceList({ sources, conversations, onOpen }: { sources: readonly RagSource[]; conversations: Conversations; onOpen: OpenSource }) {
  const total = sourcesSize(sources);
  return (
    <div className="chat-sources">
      <div className="chat-sources__head">
        <span>Sources</span>
        <span className="chat-sources__size">{formatChars(total)}</span>
      </div>
      {total > LARGE_CONTEXT_CHARS && <p className="chat-sources__warning">Large context — response may be slower</p>}
      <ul>
        {sources.map((source) => (
          <SourceRow key={`${source.index} ${source.sourceId}`} source={source} conversations={conversations} onOpen={onOpen} />
        ))}
      </ul>
    </div>
  );
}

function revealClass(stage: RevealStage | undefined): string {
  if (stage === "waiting") return " chat-reveal--waiting";
  return stage === "revealed" ? " chat-reveal--in" : "";
}

function Bubble({ message, stage, conversations, onOpen, tts }: { message: ChatMessage; stage: RevealStage | undefined; conversations: Conversations; onOpen: OpenSource; tts: Tts }) {
  const assistant = message.role === "assistant";
  const shown = assistant ? storedReplyText(message.content) : message.content;
  const html = useMemo(() => (assistant ? replyHtml(shown) : ""), [assistant, shown]);
  if (message.content === STOPPED_REPLY) return <div className={`chat-stopped${revealClass(stage)}`} data-message={message.id}>── Response stopped ──</div>;
  return (
    <div className={`chat-bubble chat-bubble--${assistant ? "assistant" : "user"}${revealClass(stage)}`} data-message={message.id}>
      {assistant ? <div className="chat-markdown" dangerouslySetInnerHTML={{ __html: html }} /> : <div className="chat-plain">{shown}</div>}
      {assistant && (message.rag_sources ?? []).length > 0 && <SourceList sources={message.rag_sources ?? []} conversations={conversations} onOpen={onOpen} />}
      <div className="chat-bubble__meta">
        <span>{localTime(message.created_at)}</span>
        <CopyButton text={shown.trim()} />
        <ReadAloudButton id={message.id} text={shown.trim()} tts={tts} />
      </div>
    </div>
  );
}

function ThinkingBlock({ text, pulsing }: { text: string; pulsing: boolean }) {
  const [expanded, setExpanded] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  // Collapsed, the block follows the newest thought.
  useEffect(() => {
    if (!expanded && body.current !== null) body.current.scrollTop = body.current.scrollHeight;
  }, [text, expanded]);
  return (
    <div className="chat-thinking">
      <div className={`chat-thinking__head${pulsing ? " chat-pulse" : ""}`}>
        Thinking...
        {text !== "" && (
          <button type="button" className="chat-source__more" onClick={() => setExpanded(!expanded)}>
            {expanded ? "[less]" : "[more]"}
          </button>
        )}
      </div>
      {text !== "" && (
        <div ref={body} className={`chat-thinking__body${expanded ? " chat-thinking__body--open" : ""}`}>
          {text}
        </div>
      )}
    </div>
  );
}

export interface PendingReply {
  streamingContent: string | null;
  thinking: boolean;
  sources: RagSource[] | null;
}

function PendingBubble({ reply, conversations, onOpen }: { reply: PendingReply; conversations: Conversations; onOpen: OpenSource }) {
  const split = reply.streamingContent === null ? null : splitStreamingReply(reply.streamingContent);
  const response = split?.response ?? "";
  const thinkingText = split?.thinking ?? null;
  return (
    <div className="chat-bubble chat-bubble--assistant chat-bubble--pending" data-pending="true">
      {reply.sources !== null && reply.sources.length > 0 && <SourceList sources={reply.sources} conversations={conversations} onOpen={onOpen} />}
      {(thinkingText !== null || reply.thinking) && <ThinkingBlock text={thinkingText ?? ""} pulsing={response === "" || reply.thinking} />}
      {response !== "" && <div className="chat-plain">{response}</div>}
      {split === null && !reply.thinking && (
        <div className="chat-dots" aria-label="Waiting for the reply">
          <span />
          <span />
          <span />
        </div>
      )}
    </div>
  );
}

function useRevealStages(messages: readonly ChatMessage[]): ReadonlyMap<string, RevealStage> {
  const [reveal] = useState(() => new MessageReveal());
  const stages = useSyncExternalStore(reveal.subscribe, reveal.getSnapshot, reveal.getSnapshot);
  // Before paint, so a queued message is never seen before its turn.
  useLayoutEffect(() => reveal.update(messages), [reveal, messages]);
  useEffect(() => () => reveal.stop(), [reveal]);
  return stages;
}

export function MessageList({ messages, pending, conversations, onOpenSource }: { messages: ChatMessage[]; pending: PendingReply | null; conversations: Conversations; onOpenSource: OpenSource }) {
  const end = useRef<HTMLDivElement>(null);
  const stages = useRevealStages(messages);
  const tts = useTts();
  // A waiting message is not scrolled to until it is revealed.
  const visible = messages.filter((message) => stages.get(message.id) !== "waiting").length;
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [visible, pending?.streamingContent]);
  return (
    <div className="chat-messages">
      {tts.error !== null && (
        <div className="chat-messages__tts-error" role="alert">
          {tts.error}
        </div>
      )}
      {messages.map((message) => (
        <Bubble key={message.id} message={message} stage={stages.get(message.id)} conversations={conversations} onOpen={onOpenSource} tts={tts} />
      ))}
      {pending !== null && <PendingBubble reply={pending} conversations={conversations} onOpen={onOpenSource} />}
      <div ref={end} />
    </div>
  );
}

/** Web sources open in the browser; files are the caller's to open. */
export function openWebSource(source: RagSource): boolean {
  if (source.sourceType !== "web") return false;
  void openExternalUrl(source.sourceId);
  return true;
}
