// The chat panel of the right sidebar: the project's conversations, one conversation with
// its streamed reply, and the input. The state lives in the chat service; this renders it.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router-dom";
import type { Conversation, RagSource } from "../../bindings/types";
import { Alert } from "../../ui/alert";
import { useOpenFile } from "../files/open_file";
import { fileRouteByPath } from "../files/tree_items";
import { ALL_WRITING_STYLES } from "./writing_styles";
import { readViewMode, writeViewMode, type ChatViewMode } from "./chat_prefs";
import { ChatInput } from "./chat_input";
import { chatService } from "./chat_service";
import type { ChatState } from "./chat_state";
import { capitalised } from "./chat_text";
import { MessageList, openWebSource } from "./message_list";
import "./chat.css";

export function useChatState(projectId: string): ChatState {
  const snapshot = useCallback(() => chatService.getState(projectId), [projectId]);
  return useSyncExternalStore(chatService.subscribe, snapshot, snapshot);
}

function localDate(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleDateString();
}

function ConversationList({ state, onOpen, onNew, onDelete }: { state: ChatState; onOpen: (id: string) => void; onNew: () => void; onDelete: (conversation: Conversation) => void }) {
  return (
    <div className="chat-list">
      <header className="chat-header">
        <h2 className="chat-header__title">Conversations</h2>
        <button type="button" className="ui-button ui-button--secondary ui-button--sm" title="New conversation" onClick={onNew}>
          + New
        </button>
      </header>
      {state.error !== null && <Alert variant="error">{state.error}</Alert>}
      {state.conversations.length === 0 && !state.loading ? (
        <div className="chat-empty">
          <p className="chat-empty__title">No conversations yet</p>
          <p className="chat-muted">Start chatting with your AI assistant</p>
          <button type="button" className="ui-button ui-button--primary ui-button--sm" onClick={onNew}>
            Start New Conversation
          </button>
        </div>
      ) : (
        <ul className="chat-list__rows">
          {state.conversations.map((conversation) => (
            <li key={conversation.id} className="chat-list__row" data-conversation={conversation.id}>
              <button type="button" className="chat-list__open" onClick={() => onOpen(conversation.id)}>
                <span className="chat-list__name">{conversation.title}</span>
                <span className="chat-muted">{localDate(conversation.updated_at)}</span>
              </button>
              <button type="button" className="chat-icon-button" title="Delete conversation" onClick={() => onDelete(conversation)}>
                🗑
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function WritingStylePicker({ projectId, chosen }: { projectId: string; chosen: string }) {
  return (
    <div className="chat-styles" role="radiogroup" aria-label="Writing style">
      {ALL_WRITING_STYLES.map((style) => (
        <button
          key={style.id}
          type="button"
          role="radio"
          aria-checked={style.id === chosen}
          title={style.description}
          className={`chat-style${style.id === chosen ? " chat-style--on" : ""}`}
          onClick={() => chatService.setPendingWritingStyle(projectId, style.id)}
        >
          {style.name}
        </button>
      ))}
    </div>
  );
}

function ConversationPane({ projectId, state, onBack }: { projectId: string; state: ChatState; onBack: () => void }) {
  const navigate = useNavigate();
  const openFile = useOpenFile(projectId);
  const conversation = state.conversations.find((entry) => entry.id === state.selectedConversationId) ?? null;
  const empty = state.messages.length === 0 && !state.sending;
  const pending = state.sending || state.streamingContent !== null ? { streamingContent: state.streamingContent, thinking: state.thinking, sources: state.pendingSources } : null;

  const openSource = (source: RagSource) => {
    if (openWebSource(source)) return;
    const fileName = source.sourceId.split("/").at(-1) ?? source.sourceId;
    navigate(fileRouteByPath(projectId, source.sourceId), { state: { filePath: source.sourceId, fileName, charOffset: source.charOffset } });
  };

  return (
    <div className="chat-conversation">
      <header className="chat-header">
        <button type="button" className="chat-icon-button" title="Back to conversations" onClick={onBack}>
          ←
        </button>
        <h2 className="chat-header__title">{conversation?.title ?? "Chat"}</h2>
        {conversation !== null && <span className="chat-muted">{capitalised(conversation.writing_style || "creative")}</span>}
      </header>
      {state.error !== null && <Alert variant="error">{state.error}</Alert>}
      {state.gpuWait !== null && (
        <div className="chat-gpu-wait" role="status">
          <span>{`Waiting for the GPU on ${state.gpuWait.host} (render in progress) — your message sends as soon as it finishes.`}</span>
          <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={() => chatService.cancelGpuWait(projectId)}>
            Cancel
          </button>
        </div>
      )}
      {empty ? (
        <div className="chat-empty">
          <p className="chat-empty__title">No messages yet</p>
          <p className="chat-muted">Your conversation will be created when you send your first message</p>
          {conversation === null && <WritingStylePicker projectId={projectId} chosen={state.pendingWritingStyle} />}
        </div>
      ) : (
        <MessageList messages={state.messages} pending={pending} conversations={state.conversations} onOpenSource={openSource} />
      )}
      <ChatInput projectId={projectId} state={state} openFilePath={openFile?.filePath ?? null} />
    </div>
  );
}

export function ChatView({ projectId }: { projectId: string }) {
  const state = useChatState(projectId);
  const [mode, setMode] = useState<ChatViewMode>(() => readViewMode(projectId));

  const changeMode = useCallback(
    (next: ChatViewMode) => {
      setMode(next);
      writeViewMode(projectId, next);
    },
    [projectId],
  );

  useEffect(() => {
    let live = true;
    setMode(readViewMode(projectId));
    void chatService.loadConversations(projectId).then(() => {
      // A conversation view with nothing to show falls back to the list.
      if (live && readViewMode(projectId) === "chat" && chatService.getState(projectId).selectedConversationId === null) changeMode("list");
    });
    return () => {
      live = false;
    };
  }, [projectId, changeMode]);

  const open = (id: string) => {
    chatService.selectConversation(projectId, id);
    changeMode("chat");
  };
  const startNew = () => {
    chatService.selectConversation(projectId, null);
    changeMode("chat");
  };
  const back = () => {
    chatService.selectConversation(projectId, null);
    changeMode("list");
  };
  const remove = (conversation: Conversation) => {
    void chatService.deleteConversation(projectId, conversation).then((error) => {
      if (error !== null) console.error("Error deleting conversation:", error);
    });
  };

  return (
    <div className="chat-view">
      {mode === "list" ? (
        <ConversationList state={state} onOpen={open} onNew={startNew} onDelete={remove} />
      ) : (
        <ConversationPane projectId={projectId} state={state} onBack={back} />
      )}
    </div>
  );
}
