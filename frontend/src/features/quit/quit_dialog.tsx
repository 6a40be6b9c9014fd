import { useRef, useSyncExternalStore } from "react";
import { useNativeEvent } from "../../ipc/use_native_event";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { appQuitFlow } from "./app_quit_flow";

const TEXT = {
  indexing: {
    title: "Indexing in progress",
    body: "Tolvane is updating your project knowledge base. Quitting now pauses this work — it resumes automatically next time you use the project.",
  },
  "model-loading": {
    title: "AI model is loading",
    body: "Tolvane is finishing loading an AI model. Quitting waits for the load to complete (usually a few seconds), then exits.",
  },
};

/** Intercepts the window's close request and shows the quit dialog when work would be cut off. */
export function QuitDialog() {
  const flow = useSyncExternalStore(appQuitFlow.subscribe, appQuitFlow.getSnapshot);
  const knowledge = useServiceSnapshot(knowledgeBaseService);
  const waitButton = useRef<HTMLButtonElement>(null);

  useNativeEvent("window:close-requested", "quit", () => void appQuitFlow.onCloseRequested());

  if (flow.dialog === null) return null;
  const text = TEXT[flow.dialog];
  const progress = knowledge.indexingProgress;
  return (
    <Modal open title={text.title} size="md" closeOnBackdrop={false} initialFocus={waitButton} onClose={() => appQuitFlow.cancel()}>
      <p>{text.body}</p>
      {progress?.current !== undefined && progress.total !== undefined && (
        <p className="quit-progress">{`Indexing file ${progress.current} of ${progress.total}…`}</p>
      )}
      <div className="dialog-actions">
        <Button variant="secondary" disabled={flow.pressed !== null} onClick={() => void appQuitFlow.quitNow()}>
          {flow.pressed === "quit" ? "Quitting…" : "Quit now"}
        </Button>
        <Button ref={waitButton} disabled={flow.pressed !== null} onClick={() => void appQuitFlow.wait()}>
          {flow.pressed === "wait" ? "Finishing…" : "Wait"}
        </Button>
      </div>
    </Modal>
  );
}
