// The message box with its attachment, the model menu and the project-sources switch.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router-dom";
import { listModelProviders } from "../../bindings/commands";
import type { ContextFilePayload, ModelProviderPublic, ProjectFile } from "../../bindings/types";
import { Menu } from "../../ui/menu";
import { Switch } from "../../ui/switch";
import { Tooltip } from "../../ui/tooltip";
import { embeddingService } from "../engines/embedding_service";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { localLlmService } from "../engines/local_llm_service";
import { useServiceSnapshot } from "../engines/use_service";
import { useMemory } from "../gpu/memory_service";
import { readAttachment } from "./attachments";
import { CLOUD, ON_DEVICE, readProvider, readSourcesEnabled, writeProvider, writeSourcesEnabled } from "./chat_prefs";
import { chatService } from "./chat_service";
import type { ChatState } from "./chat_state";
import { kilobytes, statsLine } from "./chat_text";
import { FilePicker } from "./file_picker";
import { attachmentsRestricted, canStop, choiceButtonLabel, modelChoices } from "./model_choices";
import { EMBEDDING_SETUP_ROUTE, modelMenuItems } from "./model_menu";

const MAX_BOX_HEIGHT = 160;
const NOT_DOWNLOADED = "AI Assistant model needs to be downloaded first. Go to Settings › Models to get started.";

function sourcesTooltip(on: boolean, needsSetup: boolean, restricted: boolean): string {
  if (on && needsSetup) return "Project sources: on, but the embedding model isn't downloaded yet — set it up in Settings › Models. Click to turn sources off.";
  if (on) return "Project sources: on. The AI reads your indexed files and past chats when you send. Click to turn off.";
  const attached = restricted ? "" : " Attached files (📎) still work.";
  return `Project sources: off. The AI won't read your files, index while you write, or save new chats to chat memory.${attached} Click to turn on.`;
}

function useModelProviders(): ModelProviderPublic[] {
  const [providers, setProviders] = useState<ModelProviderPublic[]>([]);
  useEffect(() => {
    let live = true;
    listModelProviders().then(
      (result) => {
        if (live && result.status === "ok") setProviders(result.data);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return providers;
}

interface Attached {
  file: ProjectFile;
  size: number;
}

export function ChatInput({ projectId, state, openFilePath }: { projectId: string; state: ChatState; openFilePath: string | null }) {
  const [text, setText] = useState("");
  const [chosen, setChosen] = useState(() => readProvider(projectId));
  const [sourcesOn, setSourcesOn] = useState(() => readSourcesEnabled(projectId));
  const [attached, setAttached] = useState<Attached | null>(null);
  const [reading, setReading] = useState(false);
  const [readError, setReadError] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const menuButton = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLTextAreaElement>(null);
  const navigate = useNavigate();

  const llm = useServiceSnapshot(localLlmService);
  const embedding = useServiceSnapshot(embeddingService);
  const knowledge = useServiceSnapshot(knowledgeBaseService);
  const memory = useMemory();
  const providers = useModelProviders();

  useEffect(() => {
    setChosen(readProvider(projectId));
    setSourcesOn(readSourcesEnabled(projectId));
    void knowledgeBaseService.loadStats(projectId);
  }, [projectId]);

  const choices = modelChoices(chosen, llm.isReady, providers, memory.remotePools);
  const choice = choices.find((entry) => entry.id === chosen) ?? choices[0]!;
  const restricted = attachmentsRestricted(chosen, memory.ramTier, state.isLocalLlm, state.localModelVariant);
  const needsSetup = sourcesOn && (embedding.status.status === "idle" || embedding.status.status === "error");
  const inputDisabled = state.sending || state.gpuWait !== null;
  const localNotReady = chosen === ON_DEVICE && !llm.isReady;
  const statistics = knowledge.stats === null ? null : statsLine(knowledge.stats);

  useEffect(() => {
    const element = box.current;
    if (element === null) return;
    element.style.height = "auto";
    element.style.height = `${Math.min(element.scrollHeight, MAX_BOX_HEIGHT)}px`;
  }, [text]);

  const choose = (id: string) => {
    setChosen(id);
    writeProvider(projectId, id);
  };

  const toggleSources = (on: boolean) => {
    setSourcesOn(on);
    writeSourcesEnabled(projectId, on);
    if (on) knowledgeBaseService.indexProject(projectId).catch((error: unknown) => console.error("[chat] re-index on sources enable failed:", error));
  };

  const pick = async (file: ProjectFile) => {
    setPicking(false);
    setReading(true);
    setReadError(null);
    const read = await readAttachment(projectId, file);
    setReading(false);
    if (read.status === "ok") setAttached({ file, size: read.file.size });
    else setReadError(read.error);
  };

  const send = async () => {
    if (text.trim() === "" || inputDisabled || localNotReady) return;
    let contextFiles: ContextFilePayload[] | null = null;
    if (attached !== null) {
      const read = await readAttachment(projectId, attached.file);
      if (read.status === "ok") contextFiles = [read.file];
      else console.error("Failed to read file content:", read.error);
    }
    const outcome = await chatService.sendMessage(projectId, text.trim(), {
      ragFiles: sourcesOn,
      ragWeb: false,
      useCloud: chosen === CLOUD,
      chatProvider: chosen,
      chatProviderBaseUrl: choice.baseUrl,
      contextFiles,
    });
    if (outcome.status === "sent") {
      setText("");
      setAttached(null);
    } else if (outcome.status === "failed") {
      console.error("Error sending message:", outcome.error);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void send();
    }
  };

  const onFocus = () => {
    knowledgeBaseService.setContext(projectId, openFilePath);
    knowledgeBaseService.indexNow();
  };

  const menuItems = modelMenuItems(
    { choices, chosen, sourcesOn, needsSetup, statistics },
    { choose, setSourcesOn: toggleSources, openSetup: () => navigate(EMBEDDING_SETUP_ROUTE) },
  );

  const streaming = state.sending && canStop(chosen);
  const attachTitle = restricted ? "File attachments not available in this mode" : "Attach file as context";
  return (
    <div className="chat-input">
      {picking && <FilePicker projectId={projectId} onPick={(file) => void pick(file)} onClose={() => setPicking(false)} />}
      {attached !== null && (
        <div className="chat-chip">
          <span>{`📎 ${attached.file.name} (${kilobytes(attached.size)})`}</span>
          <button type="button" title="Remove file" onClick={() => setAttached(null)}>
            ×
          </button>
        </div>
      )}
      <textarea
        ref={box}
        className="chat-input__box"
        rows={1}
        placeholder="Ask about your project..."
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        onFocus={onFocus}
      />
      {readError !== null && <p className="chat-input__error">{readError}</p>}
      <div className="chat-input__bar">
        <button
          type="button"
          className="chat-icon-button"
          title={attachTitle}
          disabled={inputDisabled || reading || restricted}
          onClick={() => setPicking(!picking)}
        >
          {reading ? "..." : "📎"}
        </button>
        <button ref={menuButton} type="button" className="chat-model-button" onClick={() => setMenuOpen(!menuOpen)}>
          {choiceButtonLabel(choice, state.localModelVariant)}
          {!sourcesOn && <span className="chat-model-button__dot" aria-hidden="true" />}
        </button>
        <Menu anchor={menuButton} items={menuItems} open={menuOpen} onClose={() => setMenuOpen(false)} />
        <Tooltip content={sourcesTooltip(sourcesOn, needsSetup, restricted)} delay={500}>
          <span className="chat-sources-switch">
            <Switch checked={sourcesOn} onChange={toggleSources} label="Project sources" />
            <span className="chat-muted">
              {sourcesOn ? (
                statistics
              ) : (
                <>
                  <s>📚</s> Sources off
                </>
              )}
            </span>
          </span>
        </Tooltip>
        <span className="chat-input__spacer" />
        {streaming ? (
          <button type="button" className="ui-button ui-button--danger ui-button--sm" onClick={() => void chatService.stop(projectId)}>
            Stop
          </button>
        ) : (
          <span title={localNotReady ? NOT_DOWNLOADED : undefined}>
            <button
              type="button"
              className="ui-button ui-button--primary ui-button--sm"
              disabled={text.trim() === "" || inputDisabled || localNotReady}
              onClick={() => void send()}
            >
              Send
            </button>
          </span>
        )}
      </div>
    </div>
  );
}
