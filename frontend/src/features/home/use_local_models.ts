// The four local models, live from the engine services, with the download tracker told
// of every change so the settings' model views share one progress.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { embeddingService } from "../engines/embedding_service";
import { downloadPct, type EngineStatus } from "../engines/engine_status";
import { localLlmService } from "../engines/local_llm_service";
import { localTtsService } from "../engines/local_tts_service";
import { modelDownloadTracker, type ModelKey } from "../engines/model_download_tracker";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { LOCAL_MODELS, trackerShouldReset, type LocalModel } from "./model_summary";

export function useLocalModels(): LocalModel[] {
  const llm = useServiceSnapshot(localLlmService);
  const embedding = useServiceSnapshot(embeddingService);
  const tts = useServiceSnapshot(localTtsService);
  const trackerVersion = useSyncExternalStore(modelDownloadTracker.subscribe, modelDownloadTracker.getVersion);

  const models = useMemo(() => {
    const live: Record<ModelKey, EngineStatus> = {
      llm: llm.llmStatus,
      embedding: embedding.status,
      zarozav: tts.zarozav,
      voiceClone: tts.voiceClone,
    };
    return LOCAL_MODELS.map((model) => {
      const status = live[model.key];
      const pct = downloadPct(status) ?? modelDownloadTracker.getModel(model.key)?.pct ?? null;
      const failure = status.status === "error" ? status.message : null;
      return { ...model, status: status.status, pct, failure };
    });
    // The tracker's version makes a remembered percentage show as soon as it is stored.
  }, [llm, embedding, tts, trackerVersion]);

  const signature = models.map((model) => `${model.key}:${model.status}:${downloadPctOf(model)}`).join(",");
  useEffect(() => {
    for (const model of models) modelDownloadTracker.updateModel(model.key, model.status, downloadPctOf(model));
    if (trackerShouldReset(models)) modelDownloadTracker.reset();
    // Only a change of a status or a live percentage concerns the tracker.
  }, [signature]);

  return models;
}

function downloadPctOf(model: LocalModel): number | null {
  return model.status === "downloading" ? model.pct : null;
}
