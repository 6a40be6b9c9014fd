// The application's quit flow, wired to the real services and the shell.
import { abortIndexing, shutdownExit, shutdownPrepare } from "../../bindings/commands";
import { ask, destroyWindow } from "../../ipc/facilities";
import { embeddingService } from "../engines/embedding_service";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { localLlmService } from "../engines/local_llm_service";
import { flushPendingSaves } from "../shell/pending_saves";
import { QuitFlow } from "./quit_flow";

export const appQuitFlow = new QuitFlow({
  flushPendingSaves: () => flushPendingSaves(),
  confirmQuitUnsaved: (count) =>
    ask(
      count === 1
        ? "A document's latest changes could not be saved. Quit anyway and lose them?"
        : `The latest changes of ${count} documents could not be saved. Quit anyway and lose them?`,
      { title: "Unsaved changes", kind: "warning" },
    ),
  blocker: () => {
    if (knowledgeBaseService.isBusy()) return "indexing";
    if (embeddingService.getSnapshot().status.status === "loading") return "model-loading";
    if (localLlmService.getSnapshot().llmStatus.status === "loading") return "model-loading";
    return null;
  },
  waitForIdle: () => knowledgeBaseService.waitForIdle(),
  shutdownPrepare,
  shutdownExit,
  abortIndexing,
  destroyWindow,
  schedule: (run, ms) => {
    setTimeout(run, ms);
  },
});
