// Compiled mode's left panel: the readiness of the shot's pieces, the typed form of the
// shot in the prompt kit's own words, and the compiled prompt the prompt kit answered.
import { useState, type ReactNode } from "react";
import type { PkAssetRow } from "../../../bindings/types";
import { DiagnosticsList } from "../forms/diagnostics_list";
import { useFieldLint } from "../forms/field_lint";
import { helpShown } from "../forms/payload_rules";
import { useFormSection } from "../forms/use_form_section";
import { COVER_SIZES, type CoverSize } from "../generation/output_sizes";
import type { RenderEngine } from "../generation/render_engine_service";
import { parseSeedText } from "../generation/seeds";
import { declaredChoices, declaredField, fieldWords, plainWords, type Choice } from "./compiled_form_fields";
import { previewHint, readinessRows, type FixTarget, type RowStatus } from "./compiled_readiness";
import { addCastMember, COMPILED_FRAMINGS, COMPILED_HEIGHTS, COMPILED_SCALES, CAST_PLACEMENTS, placeCastMember, predictedHeightLabel, withFraming, type CompiledShot } from "./compiled_shot";
import type { CompilePreviewState } from "./compile_preview";

const STATUS_MARK: Record<RowStatus, string> = { ok: "✓", warn: "!", blocking: "✕", pending: "…" };

const FRAME_SHAPES = COVER_SIZES.filter((size): size is (typeof COVER_SIZES)[number] & { id: Exclude<CoverSize, "auto"> } => size.id !== "auto");

export interface CompiledPanelProps {
  shotPlan: CompiledShot;
  onCompiledChange: (shotPlan: CompiledShot) => void;
  assets: readonly PkAssetRow[];
  engine: RenderEngine;
  compile: CompilePreviewState;
  /** Follows a "Fix" link or an unstructured asset's link. */
  onOpen?: (target: FixTarget) => void;
}

function Chips<T extends string>({ label, choices, current, onPick }: { label: string; choices: readonly Choice<T>[]; current: T | null; onPick: (value: T) => void }) {
  return (
    <div className="gen-chip-row" role="group" aria-label={label}>
      {choices.map((choice) => (
        <button key={choice.value} type="button" className={`gen-option${choice.value === current ? " gen-option--on" : ""}`} aria-pressed={choice.value === current} title={choice.help === "" ? undefined : choice.help} onClick={() => onPick(choice.value)}>
          {choice.label}
        </button>
      ))}
    </div>
  );
}

/** A labelled block of the form with the declaration's help when it says more than the label. */
function Field({ words, children, as = "div" }: { words: { label: string; help: string }; children: ReactNode; as?: "div" | "label" }) {
  const body = (
    <>
      <span className="shot-field-label">{words.label}</span>
      {helpShown(words) && <span className="gen-hint">{words.help}</span>}
      {children}
    </>
  );
  return as === "label" ? <label className="shot-field">{body}</label> : <div className="shot-field">{body}</div>;
}

/** The compiled form's seed as typed text; what the record cannot hold stays in the box with the reason under it. */
function CompiledSeedField({ words, seed, onSeed }: { words: { label: string; help: string }; seed: number | null; onSeed: (seed: number | null) => void }) {
  const [text, setText] = useState(seed === null ? "" : String(seed));
  const [error, setError] = useState<string | null>(null);
  return (
    <Field words={words} as="label">
      <input
        inputMode="numeric"
        placeholder="Random"
        value={text}
        aria-invalid={error !== null}
        onChange={(event) => {
          setText(event.target.value);
          const parsed = parseSeedText(event.target.value);
          setError(parsed.ok ? null : parsed.error);
          if (parsed.ok) onSeed(parsed.seed);
        }}
      />
      {error !== null && <span className="gen-error-text">{error}</span>}
    </Field>
  );
}

function BeatField({ words, enabled, text, onText }: { words: { label: string; help: string; example: string }; enabled: boolean; text: string; onText: (text: string) => void }) {
  const diagnostics = useFieldLint("Shot", "beat", text, enabled);
  return (
    <Field words={words} as="label">
      <textarea rows={3} placeholder={words.example} value={text} onChange={(event) => onText(event.target.value)} />
      <DiagnosticsList diagnostics={diagnostics} text={text} onRemove={onText} />
    </Field>
  );
}

export function CompiledPanel({ shotPlan, onCompiledChange, assets, engine, compile, onOpen }: CompiledPanelProps) {
  const section = useFormSection("Shot");
  const field = (...path: string[]) => declaredField(section, path);
  const rows = readinessRows(compile.preview, engine);
  const locations = assets.filter((asset) => asset.assetType === "location");
  const characters = assets.filter((asset) => asset.assetType === "character");
  const items = assets.filter((asset) => asset.assetType === "item");
  const chosenLocation = locations.find((row) => row.assetId === shotPlan.location_id) ?? null;
  const beatField = field("beat");
  const poseWords = fieldWords(field("cast", "pose"), "Pose");
  const placements = declaredChoices(field("cast", "placement"), CAST_PLACEMENTS, plainWords);
  const setMember = (index: number, change: Partial<CompiledShot["cast"][number]>) => onCompiledChange({ ...shotPlan, cast: shotPlan.cast.map((member, at) => (at === index ? { ...member, ...change } : member)) });
  const toggleItem = (assetId: string) =>
    onCompiledChange({ ...shotPlan, item_ids: shotPlan.item_ids.includes(assetId) ? shotPlan.item_ids.filter((id) => id !== assetId) : [...shotPlan.item_ids, assetId] });
  const open = (assetId: string) => onOpen?.({ kind: "asset", assetId });
  return (
    <div className="shot-compiled">
      <h3 className="gen-section-heading">Compiled shot</h3>
      <ul className="shot-checklist">
        {rows.map((row) => (
          <li key={row.label} className={`shot-check shot-check--${row.status}`}>
            <span aria-hidden="true">{STATUS_MARK[row.status]}</span> <strong>{row.label}</strong> <span>{row.detail}</span>
            {row.fix !== undefined && (
              <button type="button" className="gen-link-button" onClick={() => row.fix !== undefined && onOpen?.(row.fix)}>
                Fix
              </button>
            )}
          </li>
        ))}
      </ul>
      <Field words={fieldWords(field("location_id"), "Location")} as="label">
        <select value={shotPlan.location_id} onChange={(event) => onCompiledChange({ ...shotPlan, location_id: event.target.value })}>
          <option value="">Pick a location…</option>
          {locations.map((row) => (
            <option key={row.assetId} value={row.assetId} disabled={!row.structured}>
              {row.structured ? row.name : `${row.name} — not structured yet`}
            </option>
          ))}
        </select>
      </Field>
      {chosenLocation !== null && !chosenLocation.structured && (
        <button type="button" className="gen-link-button" onClick={() => open(chosenLocation.assetId)}>
          {chosenLocation.name} isn’t structured yet — open in Library →
        </button>
      )}
      <Field words={fieldWords(field("cast"), "Cast")}>
        {shotPlan.cast.map((member, index) => (
          <div key={index} className="shot-cast-row">
            <select aria-label={`${fieldWords(field("cast", "character_id"), "Character").label} ${index + 1}`} value={member.character_id} onChange={(event) => setMember(index, { character_id: event.target.value })}>
              <option value="">Pick a character…</option>
              {characters.map((row) => (
                <option key={row.assetId} value={row.assetId} disabled={!row.structured}>
                  {row.structured ? row.name : `${row.name} — not structured yet`}
                </option>
              ))}
            </select>
            <button type="button" className="gen-link-button" aria-label={`Remove cast member ${index + 1}`} title="Remove from this shot" onClick={() => onCompiledChange({ ...shotPlan, cast: shotPlan.cast.filter((_, at) => at !== index) })}>
              ×
            </button>
            <Chips label="Placement" choices={placements} current={member.placement} onPick={(placement) => onCompiledChange(placeCastMember(shotPlan, index, placement))} />
            <input aria-label={poseWords.label} placeholder={poseWords.example} value={member.pose ?? ""} onChange={(event) => setMember(index, { pose: event.target.value.trim() === "" ? null : event.target.value })} />
          </div>
        ))}
        <button type="button" className="gen-link-button" onClick={() => onCompiledChange(addCastMember(shotPlan))}>
          Add character
        </button>
      </Field>
      <Field words={fieldWords(field("item_ids"), "Items")}>
        {items.length === 0 ? (
          <p className="gen-hint">No items in this project yet.</p>
        ) : (
          <div className="gen-chip-row">
            {items.map((row) =>
              row.structured ? (
                <button key={row.assetId} type="button" className={`gen-option${shotPlan.item_ids.includes(row.assetId) ? " gen-option--on" : ""}`} aria-pressed={shotPlan.item_ids.includes(row.assetId)} onClick={() => toggleItem(row.assetId)}>
                  {row.name}
                </button>
              ) : (
                <button key={row.assetId} type="button" className="gen-option shot-chip--dashed" title={`${row.name} isn’t structured yet — open in Library`} onClick={() => open(row.assetId)}>
                  {row.name} — not structured
                </button>
              ),
            )}
          </div>
        )}
      </Field>
      <BeatField words={fieldWords(beatField, "The beat")} enabled={beatField === null || beatField.lint_rules.length > 0} text={shotPlan.beat} onText={(beat) => onCompiledChange({ ...shotPlan, beat })} />
      <Field words={fieldWords(field("framing"), "Framing")}>
        <Chips label="Framing" choices={declaredChoices(field("framing"), COMPILED_FRAMINGS, plainWords)} current={shotPlan.framing} onPick={(framing) => onCompiledChange(withFraming(shotPlan, framing))} />
      </Field>
      <Field words={fieldWords(field("subject_scale"), "Subject scale")}>
        <Chips label="Subject scale" choices={declaredChoices(field("subject_scale"), COMPILED_SCALES, plainWords)} current={shotPlan.subject_scale} onPick={(subject_scale) => onCompiledChange({ ...shotPlan, subject_scale })} />
        <span className="gen-hint">{predictedHeightLabel(shotPlan.framing, shotPlan.subject_scale)}</span>
      </Field>
      <Field words={fieldWords(field("camera_height"), "Camera height")} as="label">
        <select value={shotPlan.camera_height} onChange={(event) => onCompiledChange({ ...shotPlan, camera_height: event.target.value as CompiledShot["camera_height"] })}>
          {declaredChoices(field("camera_height"), COMPILED_HEIGHTS, plainWords).map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </Field>
      <Field words={fieldWords(field("aspect"), "Frame shape")}>
        <div className="gen-chip-row" role="group" aria-label="Frame shape">
          <button type="button" className={`gen-option${shotPlan.aspect === null ? " gen-option--on" : ""}`} aria-pressed={shotPlan.aspect === null} onClick={() => onCompiledChange({ ...shotPlan, aspect: null })}>
            Project default
          </button>
          {declaredChoices(
            field("aspect"),
            FRAME_SHAPES.map((size) => size.id),
            (id) => FRAME_SHAPES.find((size) => size.id === id)?.label ?? id,
          ).map((choice) => (
            <button key={choice.value} type="button" className={`gen-option${choice.value === shotPlan.aspect ? " gen-option--on" : ""}`} aria-pressed={choice.value === shotPlan.aspect} onClick={() => onCompiledChange({ ...shotPlan, aspect: choice.value })}>
              {choice.label}
            </button>
          ))}
        </div>
      </Field>
      <CompiledSeedField words={fieldWords(field("seed"), "Seed")} seed={shotPlan.seed} onSeed={(seed) => onCompiledChange({ ...shotPlan, seed })} />
    </div>
  );
}

/** The compiled prompt under the form, or why there is none yet. */
/** The compiled reference chain, where the freeform binding chips sit in the other mode. */
export function CompiledReferenceChips({ compile }: { compile: CompilePreviewState }) {
  if (compile.preview?.compiled == null) return null;
  return (
    <>
      {compile.preview.refs.map((ref) => (
        <span key={`${ref.role}:${ref.assetId}`} className="gen-fact" title={ref.hasStarredImage ? `${ref.assetName} — chained as a ${ref.role} reference` : `${ref.assetName} has no starred image, so it can't be chained`}>
          {ref.hasStarredImage ? ref.assetName : `${ref.assetName} — no image`}
        </span>
      ))}
    </>
  );
}

export function CompiledPreview({ compile }: { compile: CompilePreviewState }) {
  const { preview, compiling, error } = compile;
  const compiled = preview?.compiled ?? null;
  const refs = compiled?.refs.length ?? 0;
  return (
    <div className="shot-compiled-preview">
      {compiling && <p className="gen-hint">Compiling…</p>}
      {error !== null && <p className="gen-error-text">{error}</p>}
      {compiled !== null ? (
        <>
          <h4 className="gen-section-heading">Compiled prompt</h4>
          <p className="shot-compiled-prompt">{compiled.prompt}</p>
          <p className="gen-hint">
            {compiled.width}×{compiled.height} · {refs} {refs === 1 ? "reference" : "references"}
          </p>
          {compiled.warnings.map((warning, index) => (
            <p key={index} className="gen-hint">
              {warning.message}
            </p>
          ))}
        </>
      ) : (
        <p className="gen-hint">{previewHint(preview)}</p>
      )}
    </div>
  );
}
