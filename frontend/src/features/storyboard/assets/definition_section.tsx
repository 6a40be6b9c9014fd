// The asset workspace's Definition: name, description, shot prompt, and the form of the
// version's prompt source (template, structured fields, or a cover's style bible).
import { StructuredAssetForm } from "../forms/structured_asset_form";
import { StyleBiblePanel } from "../forms/style_bible_panel";
import { TemplateForm } from "../template_form";
import { structuredSectionId } from "./composer_rules";
import type { AssetWorkspaceModel } from "./use_asset_workspace";

export function DefinitionSection({ workspace, projectId, kind, cover }: { workspace: AssetWorkspaceModel; projectId: string; kind: string; cover: boolean }) {
  const { composer, state, isStyle, styleBible: bibleHook } = workspace;
  const sectionId = structuredSectionId(kind);
  return (
    <section className="sb-ws-definition">
      <h2>Definition</h2>
      <label className="sb-ws-field">
        <span>Name</span>
        <input value={state.name} placeholder="Elara, The Cracked Mug, Iron Seal..." disabled={isStyle} onChange={(event) => composer.setName(event.target.value)} />
      </label>
      <label className="sb-ws-field">
        <span>Description</span>
        <textarea
          rows={3}
          value={state.description}
          placeholder={cover ? "What's on the cover? The one image that says what this story is." : "Who or what is this? What stays consistent across shots?"}
          disabled={isStyle}
          onChange={(event) => composer.setDescription(event.target.value)}
        />
      </label>
      {cover ? null : (
        <label className="sb-ws-field">
          <span>Shot prompt</span>
          <input
            value={state.shotPrompt}
            placeholder={'Substituted for the name in shot prompts (e.g. "a tall woman with auburn hair"). Leave blank to use the name.'}
            disabled={isStyle}
            onChange={(event) => composer.setShotPrompt(event.target.value)}
          />
          <small className="sb-form-muted">Used by the Shot Composer when this asset is bound as subject, location, or item.</small>
        </label>
      )}
      {state.promptSource === "template" && composer.kindHasTemplate ? (
        <TemplateForm
          kind={kind}
          fields={state.templateState.fields}
          additionalDetails={state.templateState.additionalDetails}
          onFieldsChange={composer.handleTemplateFieldsChange}
          onAdditionalDetailsChange={composer.handleAdditionalDetailsChange}
        />
      ) : state.promptSource === "structured" && sectionId !== null ? (
        <StructuredAssetForm
          projectId={projectId}
          sectionId={sectionId}
          values={state.promptkitValues}
          loaded={state.promptkitLoaded}
          onChange={composer.setPromptkitValues}
          previewing={state.promptkitPreviewing}
          preview={state.promptkitPreview}
          onPreview={() => void composer.previewPromptkit()}
        />
      ) : state.promptSource === "bible" && cover ? (
        <StyleBiblePanel projectId={projectId} style={bibleHook.style} loaded={bibleHook.loaded} dirty={bibleHook.dirty} saving={bibleHook.saving} setStyle={bibleHook.setStyle} save={bibleHook.save} />
      ) : null}
    </section>
  );
}
