// The editor of one of the writing assistant's two prompt templates.
import { useEffect, useState } from "react";
import { getLlmContext, resetLlmContext, saveLlmContext } from "../../bindings/commands";
import type { ContextType } from "../../bindings/types";
import { Button } from "../../ui/button";
import { TextArea } from "../../ui/field";
import { Modal } from "../../ui/modal";

const TITLES: Record<ContextType, string> = { Inline: "Edit AI Assistant Inline Context", Chat: "Edit AI Assistant Chat Context" };

export function LlmContextEditor({ projectId, contextType, onClose }: { projectId: string; contextType: ContextType; onClose: () => void }) {
  const [text, setText] = useState("");
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let live = true;
    getLlmContext(projectId, contextType).then(
      (result) => {
        if (!live) return;
        if (result.status === "ok") setText(result.data);
        else console.error("Failed to load AI Assistant context:", result.error);
      },
      (error: unknown) => console.error("Failed to load AI Assistant context:", error),
    );
    return () => {
      live = false;
    };
  }, [projectId, contextType]);

  const reset = async () => {
    const result = await resetLlmContext(projectId, contextType);
    if (result.status === "ok") setText(result.data);
    else console.error(`Failed to reset ${contextType.toLowerCase()} context:`, result.error);
  };

  const save = async () => {
    setSaving(true);
    const result = await saveLlmContext(projectId, contextType, text);
    setSaving(false);
    if (result.status === "error") {
      console.error(`Failed to save ${contextType.toLowerCase()} context:`, result.error);
      return;
    }
    onClose();
  };

  return (
    <Modal open title={TITLES[contextType]} size="lg" onClose={onClose}>
      <div className="files-dialog">
        {contextType === "Inline" ? (
          <p className="files-dialog__note">
            This template controls how the local AI processes your text. Use <code>{"{{context}}"}</code> as the placeholder for selected text.
          </p>
        ) : (
          <p className="files-dialog__note">This is the system prompt sent with every chat message. It sets the tone and context for AI conversations about your project.</p>
        )}
        <TextArea aria-label={TITLES[contextType]} rows={12} value={text} onChange={(event) => setText(event.target.value)} />
        <div className="files-dialog__buttons">
          <Button variant="ghost" onClick={() => void reset()}>
            Reset to Defaults
          </Button>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => void save()} disabled={saving}>
            {saving ? "Saving..." : "Save Context"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
