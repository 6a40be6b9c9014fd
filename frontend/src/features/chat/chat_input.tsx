// The message box with its attachment, the model menu and the project-sources switch.
import type { ChatState } from "./chat_state";
import { kilobytes } from "./chat_text";
import { FilePicker } from "./file_picker";
import { MessageBox } from "./message_box";
import { ModelButton } from "./model_button";
import { SendButton } from "./send_button";
import { SourcesSwitch } from "./sources_switch";
import { useChatInput } from "./use_chat_input";

export function ChatInput({ projectId, state, openFilePath }: { projectId: string; state: ChatState; openFilePath: string | null }) {
  const input = useChatInput(projectId, state, openFilePath);
  const { attached, picking, reading } = input;
  const attachTitle = input.restricted ? "File attachments not available in this mode" : "Attach file as context";
  return (
    <div className="chat-input">
      {picking && <FilePicker projectId={projectId} onPick={(file) => void input.pick(file)} onClose={() => input.setPicking(false)} />}
      {attached !== null && (
        <div className="chat-chip">
          <span>{`📎 ${attached.file.name} (${kilobytes(attached.size)})`}</span>
          <button type="button" title="Remove file" onClick={input.detach}>
            ×
          </button>
        </div>
      )}
      <MessageBox input={input} />
      {input.readError !== null && <p className="chat-input__error">{input.readError}</p>}
      <div className="chat-input__bar">
        <button type="button" className="chat-icon-button" title={attachTitle} disabled={input.inputDisabled || reading || input.restricted} onClick={() => input.setPicking(!picking)}>
          {reading ? "..." : "📎"}
        </button>
        <ModelButton input={input} localModelVariant={state.localModelVariant} />
        <SourcesSwitch input={input} />
        <span className="chat-input__spacer" />
        <SendButton input={input} />
      </div>
    </div>
  );
}
