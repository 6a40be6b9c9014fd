// The wizard's second step: the project's name, description, genre and target word count.
import { Button } from "../../ui/button";
import { Select, TextArea, TextInput } from "../../ui/field";
import type { ProjectWizardModel } from "./use_project_wizard";
import { DESCRIPTION_MAX, NAME_MAX } from "./wizard_draft";
import { withDescription, withGenre, withName, withTargetText } from "./wizard_edits";
import { GENRES, TARGET_PRESETS } from "./wizard_rules";

export function DetailsStep({ wizard }: { wizard: ProjectWizardModel }) {
  const { state, change } = wizard;
  return (
    <div className="wizard-step">
      <h3 className="wizard-step__title">Project Details</h3>
      <p className="wizard-step__sub">Give your project a name and add some details</p>
      <TextInput
        autoFocus
        label="Project Name"
        required
        placeholder="Enter project name..."
        maxLength={NAME_MAX}
        value={state.name}
        onChange={(event) => change(withName(event.target.value))}
      />
      <span className="ui-field__count wizard-count">{`${state.name.length}/${NAME_MAX}`}</span>
      <TextArea
        label="Description"
        rows={4}
        placeholder="Describe your project..."
        maxLength={DESCRIPTION_MAX}
        showCount
        value={state.description}
        onChange={(event) => change(withDescription(event.target.value))}
      />
      <Select label="Genre/Category" value={state.genre ?? ""} onChange={(event) => change(withGenre(event.target.value))}>
        <option value="">Select a genre...</option>
        {GENRES.map((genre) => (
          <option key={genre} value={genre}>
            {genre}
          </option>
        ))}
      </Select>
      <div className="wizard-target">
        <TextInput
          label="Target Word Count"
          type="number"
          min={0}
          step={1000}
          placeholder="e.g., 50000 for a novel"
          value={state.targetWordCount ?? ""}
          onChange={(event) => change(withTargetText(event.target.value))}
        />
        {state.targetWordCount !== undefined && state.targetWordCount > 0 && (
          <span className="wizard-target__echo">{`${state.targetWordCount.toLocaleString()} words`}</span>
        )}
        <div className="wizard-target__presets">
          {TARGET_PRESETS.map((preset) => (
            <Button
              key={preset.value}
              variant="secondary"
              size="sm"
              onClick={() => change((current) => ({ ...current, targetWordCount: preset.value }))}
            >
              {preset.label}
            </Button>
          ))}
        </div>
      </div>
      {state.name.trim() === "" && <p className="wizard-warning">⚠️ Note: Project name is required to continue</p>}
    </div>
  );
}
