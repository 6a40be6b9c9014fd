// The "Local" arm of the Models tab: the four models that download to this machine.
import { useEffect, useState } from "react";
import { zarozavListVoices } from "../../bindings/commands";
import { embeddingService } from "../engines/embedding_service";
import { localLlmService } from "../engines/local_llm_service";
import { localTtsService } from "../engines/local_tts_service";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { useMemory } from "../gpu/memory_service";
import { FineTunedVoices } from "./fine_tuned_voices";
import { LocalModelCard } from "./local_model_card";
import { voiceCloneRamNote } from "./local_model_status";
import { ChatVoiceSelect, ZarozavDemoSection } from "./zarozav_voice_sections";

/** A status still on its way must not flash a download button. */
export const DOWNLOAD_OFFER_DELAY_MS = 600;

function useDelayPassed(ms: number): boolean {
  const [passed, setPassed] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setPassed(true), ms);
    return () => clearTimeout(timer);
  }, [ms]);
  return passed;
}

/** The installed voices, read again each time the engine becomes ready. */
function useInstalledVoices(ready: boolean): string[] {
  const [voices, setVoices] = useState<string[]>([]);
  useEffect(() => {
    if (!ready) return;
    let live = true;
    void zarozavListVoices().then((result) => {
      if (!live) return;
      if (result.status === "ok") setVoices(result.data);
      else console.error("[LocalModelsPanel] could not list the voices:", result.error);
    });
    return () => {
      live = false;
    };
  }, [ready]);
  return voices;
}

export function LocalModelsPanel() {
  const llm = useServiceSnapshot(localLlmService);
  const embedding = useServiceSnapshot(embeddingService);
  const tts = useServiceSnapshot(localTtsService);
  const memory = useMemory();
  const offered = useDelayPassed(DOWNLOAD_OFFER_DELAY_MS);
  const zarozavReady = tts.zarozav.status === "ready";
  const installedVoices = useInstalledVoices(zarozavReady);
  const voiceCloneNote = voiceCloneRamNote(memory.ramTier !== null, memory.canUseVoiceClone, memory.totalRamGb, tts.voiceClone.status === "ready");

  return (
    <>
      <p className="settings-text">Models that download to this device and run entirely on-device, offline.</p>
      <LocalModelCard
        title="AI Assistant"
        description="The local AI Assistant runs entirely on your computer — your manuscripts, notes, and prompts never leave your device. Use it to brainstorm ideas, suggest prose, summarize chapters, and answer questions about your story world. It works offline with no internet required, responds instantly to your writing context, and keeps your creative process completely private."
        trackerKey="llm"
        wording="llm"
        live={llm.llmStatus}
        downloadLabel="Download (~10 GB)"
        downloadsOffered={offered}
        download={() => localLlmService.download()}
        deletion={{ name: "AI Assistant", run: () => localLlmService.deleteModel(), busy: false }}
      />
      <LocalModelCard
        title="AI Embedding"
        description="Semantic search for your project files and conversations. The embedding model indexes your content so the AI assistant can find relevant context when answering questions. Runs entirely on-device."
        trackerKey="embedding"
        wording="embedding"
        live={embedding.status}
        downloadLabel="Download (~1.1 GB)"
        downloadsOffered={offered}
        download={() => embeddingService.download()}
      />
      <LocalModelCard
        title="Standard Text-to-Speech"
        description="Turn any chapter into audio instantly, right on your device, no internet required. Standard Text-to-Speech is optimized for speed and privacy, making it the fastest way to hear your words out loud. Listen back to catch awkward phrasing, proof dialogue flow, and experience your story the way a reader would. Your text never leaves your computer."
        trackerKey="zarozav"
        wording="speech"
        live={tts.zarozav}
        downloadLabel="Download (~100 MB)"
        downloadsOffered={offered}
        download={() => localTtsService.downloadZarozav()}
        deletion={{ name: "Standard TTS", run: () => localTtsService.deleteZarozav(), busy: false }}
      >
        {zarozavReady && <ChatVoiceSelect installed={installedVoices} />}
        <ZarozavDemoSection />
      </LocalModelCard>
      <LocalModelCard
        title="Enhanced Text-to-Speech"
        description="Narration that sounds like a human behind the microphone. Enhanced Text-to-Speech runs a larger voice model locally on your computer, delivering natural pacing, rich intonation, and expressive pronunciation across every chapter. Clone any voice from a short audio sample, or choose from studio fine-tuned voices like Malibu. All generated on-device, all completely private. Built for authors who are ready to hear their finished book."
        trackerKey="voiceClone"
        wording="speech"
        live={tts.voiceClone}
        downloadLabel="Download (~2.1 GB)"
        downloadsOffered={offered}
        download={() => localTtsService.downloadVoiceClone()}
        deletion={{ name: "Enhanced TTS", run: () => localTtsService.deleteVoiceClone(), busy: tts.vcGenerating }}
        blockedNote={voiceCloneNote}
      >
        {voiceCloneNote === null && <FineTunedVoices listed={tts.fineTunedVoices} variant={tts.voiceCloneVariant} />}
      </LocalModelCard>
    </>
  );
}
