// "Test voice": a random passage read with the form's voice and effects, played once.
import { applyAudioEffects, getAudioPreviewDir, resolveRefAudioPath, zarozavPreview, type Result } from "../../bindings/commands";
import { localTtsService, FINE_TUNED_NEEDS_MLX } from "../engines/local_tts_service";
import { memoryService } from "../gpu/memory_service";
import { thrownFailure } from "../../ipc/command_failure";
import { userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { playAllPlayer } from "./play_all_player";
import { clonePreviewEffects, isBareFileName, previewEffects, type SpeakerFormValues, type VoiceKind } from "./speaker_form_rules";
import { randomPreviewText } from "./voice_catalogue";

// The speech service's own sentences already speak to the user.
const OWN_SENTENCES = new Set([FINE_TUNED_NEEDS_MLX, "Voice cloning requires reference audio on this platform."]);

function failed(error: unknown): void {
  const sentence = error instanceof Error && OWN_SENTENCES.has(error.message) ? error.message : userMessage(error);
  ToastService.show(`Voice preview failed: ${sentence}`);
}

function unwrap<T>(result: Result<T>): T {
  if (result.status === "error") throw thrownFailure(result);
  return result.data;
}

export interface PreviewDeps {
  now: () => number;
  random: () => number;
}

const REAL: PreviewDeps = { now: () => Date.now(), random: () => Math.random() };

/** Resolves when the preview has played or failed; failures become toasts. */
export async function previewVoice(values: SpeakerFormValues, kind: VoiceKind, deps: PreviewDeps = REAL): Promise<void> {
  const text = randomPreviewText(deps.random);
  try {
    if (kind === "clone" || kind === "fine-tuned") {
      if (!memoryService.checkBeforeSend("tts_codec_mlx")) return;
      const refAudioPath =
        kind === "clone" ? (isBareFileName(values.refAudioPath) ? unwrap(await resolveRefAudioPath(values.refAudioPath)) : values.refAudioPath) : null;
      const dir = unwrap(await getAudioPreviewDir());
      const stamp = deps.now();
      const raw = await localTtsService.generateVoiceClone({
        text,
        refAudioPath,
        outputPath: `${dir}/codec_preview_${stamp}.wav`,
        voiceId: kind === "fine-tuned" ? values.voice : null,
      });
      const output = `${dir}/codec_preview_fx_${stamp}.wav`;
      const effects = await applyAudioEffects(raw, output, clonePreviewEffects(values));
      if (effects.status === "error") return failed(thrownFailure(effects));
      await playAllPlayer.playOnce(output, { skipCleanup: false });
      return;
    }
    const preview = await zarozavPreview(
      text,
      values.voice,
      values.mixVoice === "" ? null : values.mixVoice,
      values.mixVoice === "" ? null : values.mixRatio,
      values.speed,
      previewEffects(values),
    );
    if (preview.status === "error") return failed(thrownFailure(preview));
    await playAllPlayer.playOnce(preview.data, { skipCleanup: false });
  } catch (error) {
    failed(error);
  }
}
