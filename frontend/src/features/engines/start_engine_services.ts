// The signed-in frame starts the engine services once per page life; they stay started.
import { detectPlatform } from "../shell/platform";
import { embeddingService } from "./embedding_service";
import { knowledgeBaseService } from "./knowledge_base_service";
import { localLlmService } from "./local_llm_service";
import { localTtsService } from "./local_tts_service";

let started = false;

export function startEngineServices(): void {
  if (started) return;
  started = true;
  void localLlmService.init();
  void detectPlatform().then(() => localTtsService.init());
  void embeddingService.init();
  void knowledgeBaseService.init();
}
