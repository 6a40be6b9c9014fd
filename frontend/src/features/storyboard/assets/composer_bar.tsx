// The asset workspace's composer bar: the prompt as the chosen source makes it, the
// Reference and Output chips, and the send button.
import type { AssetReferenceImage, StyleBible } from "../../../bindings/types";
import { Spinner } from "../../../ui/spinner";
import { EngineSwitch } from "../generation/engine_switch";
import { GpuWaitingNotice } from "../generation/gpu_waiting_notice";
import { COVER_SIZES, offeredSizePresets, QUALITY_TIERS } from "../generation/output_sizes";
import { PopupChip, PopupSection } from "../generation/popup_chip";
import type { RenderEngine } from "../generation/render_engine_service";
import { SeedControl } from "../generation/seed_control";
import type { AssetComposerService, ComposerState } from "./asset_composer_service";
import { autoCoverTitle, CHAINING_SIZE_NOTE, coverSizeHint, defaultSource, offeredSources, PROMPT_SOURCES, seedUnlockedHint, templateIsBlank } from "./composer_rules";

export interface ComposerBarProps {
  composer: AssetComposerService;
  state: ComposerState;
  engine: RenderEngine;
  kind: string;
  cover: boolean;
  assetType: string;
  bible: { loaded: boolean; style: StyleBible } | null;
  images: readonly AssetReferenceImage[];
  latestSeed: number | null;
  inFlight: boolean;
  progress: string | null;
  errorLine: string | null;
  sendTitle: string;
  onSend: () => void;
  onUpload: () => void;
}

/** Two rows at first, growing with the text up to ten lines, then scrolling. */
function growingRows(text: string): number {
  return Math.min(10, Math.max(2, text.split("\n").length));
}

function PromptArea({ composer, state, cover, bible, errorLine }: Pick<ComposerBarProps, "composer" | "state" | "cover" | "bible" | "errorLine">) {
  if (state.promptSource === "bible" && cover) {
    const text = bible === null ? "" : composer.coverPrompt(bible.style);
    return (
      <div className="sb-ws-prompt">
        <span className="gen-section-heading">Cover prompt</span>
        {state.description.trim() === "" ? <p className="gen-hint">Describe the cover on the left; the style bible above it opens the prompt.</p> : <p className="sb-ws-prompt-text">{text}</p>}
      </div>
    );
  }
  if (state.promptSource === "template") {
    return (
      <div className="sb-ws-prompt">
        <span className="gen-section-heading">Assembled prompt</span>
        {templateIsBlank(state.templateState) ? <p className="gen-hint">Fill in the template fields on the left — the prompt is assembled from them.</p> : <p className="sb-ws-prompt-text">{composer.templatePrompt()}</p>}
      </div>
    );
  }
  if (state.promptSource === "structured") {
    const compiled = state.promptkitPreview?.compiled?.prompt ?? null;
    return (
      <div className="sb-ws-prompt">
        <span className="gen-section-heading">Compiled prompt</span>
        {compiled === null ? <p className="gen-hint">Compiled from the structured form on the left. Hit “Preview prompt” there to see it before you send.</p> : <p className="sb-ws-prompt-text">{compiled}</p>}
        {errorLine !== null && <p className="gen-error-text">{errorLine}</p>}
      </div>
    );
  }
  return (
    <label className="sb-ws-field sb-ws-prompt">
      <span>Reference prompt</span>
      <textarea
        rows={growingRows(state.visualReferencePrompt)}
        value={state.visualReferencePrompt}
        placeholder="The prompt used to generate standalone images on a neutral backdrop."
        onChange={(event) => composer.setVisualReferencePrompt(event.target.value)}
      />
    </label>
  );
}

export function ComposerBar(props: ComposerBarProps) {
  const { composer, state, engine, kind, cover, bible, images, latestSeed, inFlight, progress, errorLine, sendTitle, onSend, onUpload } = props;
  const starred = images.find((image) => image.starred) ?? null;
  const structured = state.promptSource === "structured";
  const chaining = !structured && state.useStarredAsInput && starred !== null;
  const bibleMode = cover && state.promptSource === "bible";
  const sources = offeredSources(kind, cover);
  return (
    <footer className="sb-ws-composer">
      <GpuWaitingNotice />
      <PromptArea composer={composer} state={state} cover={cover} bible={bible} errorLine={errorLine} />
      <div className="gen-chip-row">
        <PopupChip label="Reference" title="Add a reference image — from disk or from this project — and choose whether the next render chains the starred one." dot={chaining}>
          <PopupSection heading="Reference images">
            <p className="gen-hint">Upload an existing image, reuse one from this project, or compose a prompt and send.</p>
            <div className="gen-chip-row">
              <button type="button" className="gen-option" onClick={onUpload}>
                Upload reference
              </button>
              <button type="button" className="gen-option" title="Browse this project's reference sheets and rendered shots" onClick={composer.openProjectPicker}>
                Choose from project…
              </button>
            </div>
            {starred === null ? null : structured ? (
              <p className="gen-hint">Compiled sheets always render from scratch — starting from the starred image would let each one drift off the last.</p>
            ) : (
              <label className="gen-seed-lock" title="img2img — the starred image is the input reference for the next generation">
                <input type="checkbox" checked={state.useStarredAsInput} onChange={(event) => composer.setUseStarredAsInput(event.target.checked)} />
                Match the starred image's identity (slower, more consistent)
              </label>
            )}
            {starred !== null && images.length > 0 && <p className="gen-hint">Next generation uses {starred.label === "" ? "the starred image" : starred.label} as the reference.</p>}
          </PopupSection>
        </PopupChip>
        <PopupChip label="Output" title="Prompt source, engine, size, quality, seed" dot={state.promptSource !== defaultSource(cover)} align="right">
          <PopupSection heading="Prompt source">
            <div className="gen-chip-row" role="radiogroup" aria-label="Prompt source">
              {PROMPT_SOURCES.filter((source) => sources.includes(source.id)).map((source) => (
                <button
                  key={source.id}
                  type="button"
                  role="radio"
                  aria-checked={source.id === state.promptSource}
                  className={`gen-option${source.id === state.promptSource ? " gen-option--on" : ""}`}
                  title={source.title}
                  onClick={() => composer.handlePromptSourceChange(source.id)}
                >
                  {source.label}
                </button>
              ))}
            </div>
          </PopupSection>
          <EngineSwitch engine={engine} />
          {engine.capabilities.size && (
            <PopupSection heading="Size">
              <div className="gen-chip-row">
                {cover
                  ? COVER_SIZES.map((size) => (
                      <button
                        key={size.id}
                        type="button"
                        className={`gen-option${size.id === state.coverSize ? " gen-option--on" : ""}`}
                        title={size.id === "auto" ? autoCoverTitle({ bibleMode, bibleLoaded: bible?.loaded === true, aspect: bible?.style.aspect ?? "" }) : undefined}
                        onClick={() => composer.setCoverSize(size.id)}
                      >
                        {size.label}
                      </button>
                    ))
                  : offeredSizePresets(engine.capabilities.cinemaPreset).map((preset) => (
                      <button key={preset.id} type="button" className={`gen-option${preset.id === state.sizePreset ? " gen-option--on" : ""}`} onClick={() => composer.setSizePreset(preset.id)}>
                        {preset.label}
                      </button>
                    ))}
              </div>
              {cover ? (
                <SizeHint text={coverSizeHint({ bibleMode, bibleLoaded: bible?.loaded === true, aspect: bible?.style.aspect ?? "", coverSize: state.coverSize, chaining })} />
              ) : (
                <SizeHint text={chaining ? CHAINING_SIZE_NOTE : state.sizePreset === "auto" ? "Auto uses the engine's default size." : null} />
              )}
            </PopupSection>
          )}
          {engine.capabilities.qualityTier && (
            <PopupSection heading="Quality">
              <div className="gen-chip-row">
                {QUALITY_TIERS.map((quality) => (
                  <button key={quality.id} type="button" className={`gen-option${quality.id === state.qualityTier ? " gen-option--on" : ""}`} onClick={() => composer.setQualityTier(quality.id)}>
                    {quality.label}
                  </button>
                ))}
              </div>
              <p className="gen-hint">{engine.qualityHint}</p>
            </PopupSection>
          )}
          {structured && <p className="gen-hint">Reference sheets always render at Final quality — everything else in the project is chained off them. The compiler also sets the sheet's size.</p>}
          {errorLine !== null && <p className="gen-error-text">{errorLine}</p>}
          {engine.capabilities.seed && <SeedControl latestSeed={latestSeed} lockedSeed={state.lockedSeed} onLockChange={composer.handleLockChange} unlockedHint={seedUnlockedHint(engine.backend)} />}
        </PopupChip>
      </div>
      <button type="button" className="ui-button ui-button--primary ui-button--md" disabled={inFlight || errorLine !== null} title={sendTitle} onClick={onSend}>
        {inFlight ? (
          <>
            <Spinner size="sm" /> {progress ?? "Generating…"}
          </>
        ) : (
          "Send"
        )}
      </button>
    </footer>
  );
}

function SizeHint({ text }: { text: string | null }) {
  return text === null ? null : <p className="gen-hint">{text}</p>;
}
