// The chat input's state and actions: the draft, the chosen model and the project-sources
// switch (both remembered per project), the attached file, and sending.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { listModelProviders } from "../../bindings/commands";
import type { ContextFilePayload, ModelProviderPublic, ProjectFile } from "../../bindings/types";
import type { MenuItem } from "../../ui/menu";
import { embeddingService } from "../engines/embedding_service";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { localLlmService } from "../engines/local_llm_service";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { useMemory } from "../gpu/memory_service";
import { readAttachment } from "./attachments";
import { CLOUD, ON_DEVICE, readProvider, readSourcesEnabled, writeProvider, writeSourcesEnabled } from "./chat_prefs";
import { chatService } from "./chat_service";
import type { ChatState } from "./chat_state";
import { statsLine } from "./chat_text";
import { attachmentsRestricted, canStop, modelChoices, type ModelChoice } from "./model_choices";
import { EMBEDDING_SETUP_ROUTE, modelMenuItems } from "./model_menu";

export interface Attached {
  file: ProjectFile;
  size: number;
}

export interface ChatInputModel {
  text: string;
  setText: (text: string) => void;
  choice: ModelChoice;
  menuItems: MenuItem[];
  sourcesOn: boolean;
  toggleSources: (on: boolean) => void;
  needsSetup: boolean;
  statistics: string | null;
  /** File attachments are off for the chosen model on this machine. */
  restricted: boolean;
  inputDisabled: boolean;
  localNotReady: boolean;
  streaming: boolean;
  attached: Attached | null;
  detach: () => void;
  reading: boolean;
  readError: string | null;
  picking: boolean;
  setPicking: (picking: boolean) => void;
  pick: (file: ProjectFile) => Promise<void>;
  send: () => Promise<void>;
  stop: () => void;
  onFocus: () => void;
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

export function useChatInput(projectId: string, state: ChatState, openFilePath: string | null): ChatInputModel {
  const [text, setText] = useState("");
  const [chosen, setChosen] = useState(() => readProvider(projectId));
  const [sourcesOn, setSourcesOn] = useState(() => readSourcesEnabled(projectId));
  const [attached, setAttached] = useState<Attached | null>(null);
  const [reading, setReading] = useState(false);
  const [readError, setReadError] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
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

  const onFocus = () => {
    knowledgeBaseService.setContext(projectId, openFilePath);
    knowledgeBaseService.indexNow();
  };

  const menuItems = modelMenuItems(
    { choices, chosen, sourcesOn, needsSetup, statistics },
    { choose, setSourcesOn: toggleSources, openSetup: () => navigate(EMBEDDING_SETUP_ROUTE) },
  );

  return {
    text,
    setText,
    choice,
    menuItems,
    sourcesOn,
    toggleSources,
    needsSetup,
    statistics,
    restricted,
    inputDisabled,
    localNotReady,
    streaming: state.sending && canStop(chosen),
    attached,
    detach: () => setAttached(null),
    reading,
    readError,
    picking,
    setPicking,
    pick,
    send,
    stop: () => void chatService.stop(projectId),
    onFocus,
  };
}
