// The facts of a rendered image as a row of chips, and the prompt it was rendered from.
import { useEffect, useState } from "react";
import { writeClipboardText } from "../../../ipc/facilities";
import { ToastService } from "../../shell/toast_service";
import { PromptPreview } from "../prompt_preview";
import { fileSizeText, referenceCountText, referenceCountTitle, renderedAge, shortWorkflowId, strengthText, type ImageFacts } from "./image_facts";
import { backendDisplayName } from "./render_engine";
import { COPIED_MS } from "./seed_control";
import { groupedSeed, shortSeed } from "./seeds";

function SeedChip({ seed }: { seed: number }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () =>
    void writeClipboardText(String(seed)).then(
      () => {
        ToastService.show("Seed copied.");
        setCopied(true);
      },
      (error: unknown) => {
        console.error("[FactsStrip] clipboard write failed:", error);
        ToastService.show("Couldn't copy the seed.");
      },
    );
  return (
    <button type="button" className="gen-fact gen-fact--button" title={`Seed ${groupedSeed(seed)} — click to copy`} onClick={copy}>
      Seed {shortSeed(seed)}
      {copied && " ✓"}
    </button>
  );
}

export function FactsStrip({ facts, now = new Date() }: { facts: ImageFacts; now?: Date }) {
  const engine = facts.backend === null ? null : backendDisplayName(facts.backend);
  const rendered = facts.renderedAt === null ? null : new Date(facts.renderedAt);
  return (
    <div className="gen-facts">
      <div className="gen-fact-row">
        {facts.seed !== null && <SeedChip seed={facts.seed} />}
        {facts.width !== null && facts.height !== null && (
          <span className="gen-fact" title="Rendered pixel size">
            {facts.width} × {facts.height}
          </span>
        )}
        {engine !== null && (
          <span className="gen-fact" title={facts.workflowId === null ? `Rendered on ${engine}` : `Rendered on ${engine} · workflow ${shortWorkflowId(facts.workflowId)}`}>
            {engine}
          </span>
        )}
        {facts.fileSize !== null && (
          <span className="gen-fact" title="Size of the PNG on disk">
            {fileSizeText(facts.fileSize)}
          </span>
        )}
        {rendered !== null && !Number.isNaN(rendered.getTime()) && (
          <span className="gen-fact" title={rendered.toLocaleString()}>
            rendered {renderedAge(rendered, now)}
          </span>
        )}
        {facts.sourceStrength !== null && (
          <span className="gen-fact" title="Image-to-image: how far the render moved from its input image">
            img2img {strengthText(facts.sourceStrength)}
          </span>
        )}
        {facts.referenceCount !== null && (
          <span className="gen-fact" title={referenceCountTitle(facts.referenceCount)}>
            {referenceCountText(facts.referenceCount)}
          </span>
        )}
        {facts.loras.map((lora) => (
          <span key={lora.name} className="gen-fact" title="LoRA applied to this render">
            LoRA {lora.name}
            {lora.strength !== null && ` ${strengthText(lora.strength)}`}
          </span>
        ))}
      </div>
      {facts.uploaded ? (
        <p className="gen-hint">Uploaded image — no prompt was used.</p>
      ) : (
        <>
          {facts.prompt !== null && <PromptPreview prompt={facts.prompt} label="Prompt used" description="The exact string this image was rendered from." />}
          {facts.negativePrompt !== null && <PromptPreview prompt={facts.negativePrompt} label="Negative prompt" description="What this render was told to avoid." />}
        </>
      )}
    </div>
  );
}
