// The signed-in frame starts the engine and memory services once per page life; they
// stay started.
import { memoryService } from "../gpu/memory_service";
import { detectPlatform } from "../shell/platform";
import { embeddingService } from "./embedding_service";
import { knowledgeBaseService } from "./knowledge_base_service";
import { localLlmService } from "./local_llm_service";
import { localTtsService } from "./local_tts_service";

let started = false;

export function startEngineServices(): void {
  if (started) return;
  started = true;
  localLlmService.setSendCheck(async (service) => memoryService.checkBeforeSend(service));
  void memoryService.init();
  void localLlmService.init();
  void detectPlatform().then(() => localTtsService.init());
  void embeddingService.init();
  void knowledgeBaseService.init();
}
