// Creating the wizard's project: the project, its starter folders and files, its settings.
// Each finished step is recorded in the draft before the next starts, so trying again
// after a failure carries on with the project already made instead of making another.
import { createProject, createTreeNode, saveProjectSettings, updateProject, type Result } from "../../bindings/commands";
import type { SaveProjectSettingsInput } from "../../bindings/types";
import { thrownFailure } from "../../ipc/command_failure";
import { errorKind, errorRecord, errorText, sentenceFor } from "../shell/error_sentences";
import { BLANK_TEMPLATE, creationSteps } from "./project_templates";
import type { PendingCreation, WizardState } from "./wizard_draft";

export const CREATE_FAILED_TEXT = "Failed to create project. Please try again.";

export type CreationOutcome = { ok: true; projectId: string } | { ok: false; message: string };

// A channel that rejects reads like a command error here.
function settled<T>(call: Promise<Result<T>>): Promise<Result<T>> {
  return call.catch((error: unknown) => ({ status: "error", error: errorText(error) }));
}

// A failure keeps its kind, so the sentence is chosen by it.
function check<T>(answer: Result<T>): T {
  if (answer.status === "ok") return answer.data;
  throw thrownFailure(answer);
}

export function settingsInput(projectId: string, state: WizardState): SaveProjectSettingsInput {
  const description = state.description.trim();
  return {
    projectId,
    description: description === "" ? null : description,
    genre: state.genre ?? null,
    targetWordCount: state.targetWordCount !== undefined && state.targetWordCount > 0 ? state.targetWordCount : null,
    projectType: state.projectType === "" ? null : state.projectType,
    template: state.template === "" ? null : state.template,
    aiModel: null,
    aiStyle: state.aiPreferences.style ?? null,
    enableAutoSuggestions: true,
    enableTts: state.aiPreferences.enableTTS,
    enableImageGen: state.aiPreferences.enableImageGen,
    enableAudioEnhancement: null,
    editorPageWidth: null,
    imageDefaultPositive: null,
    imageDefaultNegative: null,
    imageDefaultAspectRatio: null,
    imageDefaultCfgScale: null,
    imageDefaultSteps: null,
    imageDefaultStyle: null,
  };
}

/**
 * Runs the creation from where `state.pending` says it stopped. `record` is told of each
 * finished step (the caller stores it with the draft). Failures are logged and returned.
 */
export async function createFromWizard(
  state: WizardState,
  userId: string,
  record: (pending: PendingCreation) => void,
): Promise<CreationOutcome> {
  const name = state.name.trim();
  try {
    let pending = state.pending;
    if (pending === undefined) {
      const project = check(await settled(createProject(name, userId)));
      pending = { projectId: project.id, name, template: state.template, nodesDone: 0 };
      record(pending);
    } else if (pending.name !== name) {
      check(await settled(updateProject(pending.projectId, name)));
      pending = { ...pending, name };
      record(pending);
    }
    // A different template chosen after a failure starts its own structure; what the
    // earlier one made stays, as nothing is rolled back.
    if (pending.template !== state.template) {
      pending = { ...pending, template: state.template, nodesDone: 0 };
      record(pending);
    }
    if (state.template !== BLANK_TEMPLATE) {
      const steps = creationSteps(state.template);
      for (let index = pending.nodesDone; index < steps.length; index += 1) {
        const step = steps[index];
        if (step === undefined) break;
        const answer = await settled(createTreeNode(pending.projectId, step.parentPath, step.name, step.nodeType));
        if (answer.status === "error") console.error(`Error creating node ${step.name}:`, answer.error);
        check(answer);
        pending = { ...pending, nodesDone: index + 1 };
        record(pending);
      }
    }
    check(await settled(saveProjectSettings(settingsInput(pending.projectId, state))));
    return { ok: true, projectId: pending.projectId };
  } catch (error) {
    console.error("Failed to create project:", error);
    // The box shows the user sentence of the native text, never the text itself.
    const raw = errorText(error);
    return { ok: false, message: raw === "" ? CREATE_FAILED_TEXT : sentenceFor(raw, errorKind(error), errorRecord(error)) };
  }
}
